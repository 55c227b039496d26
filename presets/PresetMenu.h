#pragma once

#include "PresetTypes.h"

#include <vector>

namespace ferrovox
{

/** One line of the preset menu: a section heading (id 0) or a selectable preset. */
struct PresetMenuEntry
{
    int id = kNoPresetId;
    juce::String text;

    bool isHeading() const noexcept { return id == kNoPresetId; }
};

/** What the preset box shows when no preset is selected. */
juce::String noPresetSelectedText();

/** What the menu puts before a user preset's name ("♥ "), which also tells a user preset from a
    factory preset of the same name where presets are chosen by name. */
juce::String userPresetMark();

/** The menu in order: the factory heading and rows, then, when there are any, the user heading
    and one "♥ "-prefixed item per user preset. */
std::vector<PresetMenuEntry> buildPresetMenu (const CustomPresetList& userPresets);

/** The preset one item before (`forward` false) or after `selectedId` among the menu's items,
    wrapping at both ends. An identifier that is not in the menu (0 included) steps to the last
    item going back and to the first going forward. Returns 0 when the menu has no items. */
int neighbouringPresetId (const std::vector<PresetMenuEntry>& menu, int selectedId, bool forward);

} // namespace ferrovox
