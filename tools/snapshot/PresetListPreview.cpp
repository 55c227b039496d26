#include "PresetListPreview.h"

namespace ferrovox::snapshot
{

namespace
{
    const char* const kPresetNames[] = {"80s Warm", "Hot Tape",      "Clean Color", "Heavy Sat", "Vintage Lo-Fi",
                                        "Vocals",   "Instrumentals", "Synths",      "Bass"};
    constexpr int kNumPresets = (int)std::size (kPresetNames);
} // namespace

PresetListPreview::PresetListPreview (int tickedRow, int highlightedRow) :
    ticked (tickedRow), highlighted (highlightedRow)
{
    // The colours the editor gives its look-and-feel for the list's heading.
    lookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff14161c));
    lookAndFeel.setColour (juce::PopupMenu::textColourId, juce::Colour (0xfff0ead9));
    lookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff1e4a8c));
    lookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    lookAndFeel.setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xff4a7cc0));
}

PresetListPreview::~PresetListPreview() = default;

int PresetListPreview::preferredHeight() { return (kNumPresets + 1) * rowHeight + 2; }

void PresetListPreview::paint (juce::Graphics& g)
{
    lookAndFeel.drawPopupMenuBackground (g, getWidth(), getHeight());

    const auto border = lookAndFeel.getPopupMenuBorderSize();
    auto rows = getLocalBounds().reduced (border);

    lookAndFeel.drawPopupMenuSectionHeader (g, rows.removeFromTop (rowHeight), "--- FACTORY PRESETS ---");

    for (int i = 0; i < kNumPresets; ++i)
        lookAndFeel.drawPopupMenuItem (g, rows.removeFromTop (rowHeight), false, true, i == highlighted, i == ticked,
                                       false, kPresetNames[i], {}, nullptr, nullptr);
}

} // namespace ferrovox::snapshot
