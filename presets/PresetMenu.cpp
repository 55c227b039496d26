/*
 * Builds the flat preset menu of headings and items, and finds an item's neighbour for stepping.
 * Headings carry identifier 0 and are skipped when stepping.
 */
#include "PresetMenu.h"

namespace ferrovox
{

juce::String noPresetSelectedText() { return "-- Select Preset --"; }

juce::String userPresetMark() { return juce::String (juce::CharPointer_UTF8 ("\xe2\x99\xa5 ")); }

std::vector<PresetMenuEntry> buildPresetMenu (const CustomPresetList& userPresets)
{
    std::vector<PresetMenuEntry> menu;
    // The two extra places are for the two headings.
    menu.reserve (kPresets.size() + (size_t) userPresets.size() + 2);

    menu.push_back ({ kNoPresetId, "--- FACTORY PRESETS ---" });
    for (size_t row = 0; row < kPresets.size(); ++row)
        menu.push_back ({ (int) row + 1, kPresets[row].name });

    if (! userPresets.isEmpty())
    {
        menu.push_back ({ kNoPresetId, "--- MY PRESETS ---" });
        for (int i = 0; i < userPresets.size(); ++i)
            menu.push_back ({ userPresetId (i), userPresetMark() + userPresets.getReference (i).name });
    }

    return menu;
}

namespace
{
    std::vector<int> itemIds (const std::vector<PresetMenuEntry>& menu)
    {
        std::vector<int> ids;
        for (const auto& entry : menu)
            if (! entry.isHeading())
                ids.push_back (entry.id);
        return ids;
    }

    int positionOf (const std::vector<int>& ids, int id)
    {
        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == id)
                return (int) i;
        return -1;
    }
} // namespace

// For example, with items 1 to 9, 100 and 101: going forward from 101 finds position 10, and since
// 11 is not below 11 it wraps to 1. Going back from 1 finds position 0 and wraps to 101. An
// identifier that is not found gives position -1, which goes to the first item forward and the
// last item back.
int neighbouringPresetId (const std::vector<PresetMenuEntry>& menu, int selectedId, bool forward)
{
    const auto ids = itemIds (menu);
    if (ids.empty())
        return kNoPresetId;

    const int position = positionOf (ids, selectedId);

    if (forward)
        return position >= 0 && position + 1 < (int) ids.size() ? ids[(size_t) position + 1] : ids.front();

    return position > 0 ? ids[(size_t) position - 1] : ids.back();
}

} // namespace ferrovox
