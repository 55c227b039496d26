/*
 * Paints a still picture of the open preset menu through the look-and-feel's own popup drawing
 * calls: the menu background, one section header row, then one row per factory preset. The ticked
 * and highlighted rows are picked by index. Each row is cut from the top of the bounds, after the
 * menu border is taken off, at rowHeight.
 */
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
}

PresetListPreview::~PresetListPreview() = default;

// One header row plus nine preset rows at 30 each gives 300, plus 2.
int PresetListPreview::preferredHeight() { return (kNumPresets + 1) * rowHeight + 2; }

void PresetListPreview::paint (juce::Graphics& g)
{
    lookAndFeel.drawPopupMenuBackground (g, getWidth(), getHeight());

    const auto border = lookAndFeel.getPopupMenuBorderSize();
    auto rows = getLocalBounds().reduced (border);

    lookAndFeel.drawPopupMenuSectionHeader (g, rows.removeFromTop (rowHeight), "--- FACTORY PRESETS ---");

    // A ticked or highlighted index outside 0 to 8 matches no row, so no row is marked.
    for (int i = 0; i < kNumPresets; ++i)
        lookAndFeel.drawPopupMenuItem (g, rows.removeFromTop (rowHeight), false, true, i == highlighted, i == ticked,
                                       false, kPresetNames[i], {}, nullptr, nullptr);
}

} // namespace ferrovox::snapshot
