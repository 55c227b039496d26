/*
 * Maps the 1400 x 1320 design to the window and to device pixels, holds the fixed bounds table,
 * and works out the small regions a tick repaints. The density of the cached layers is the display
 * scale that renderScale picks times contentScale, as devicePixelsPerUnit computes it. deckBounds
 * builds its table once, on first use, and every caller shares it.
 */
#include "editor/EditorLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ferrovox::layout
{

float contentScale (int windowWidth) noexcept { return (float)windowWidth / (float)designWidth; }

float renderScale (juce::Rectangle<int> editorOnScreen, const std::vector<DisplayInfo>& displays) noexcept
{
    if (displays.empty())
        return 2.0f;

    // Starting below zero lets a display with no overlap still win, and >= hands ties to the later
    // display: with two overlaps of 300 x 400 each, the second display's scale is used.
    juce::int64 bestArea = -1;
    double bestScale = 1.0;

    for (const auto& display : displays)
    {
        const auto overlap = display.area.getIntersection (editorOnScreen);
        // The product is taken in 64 bits, so a large overlap cannot overflow an int.
        const auto area = (juce::int64)overlap.getWidth() * (juce::int64)overlap.getHeight();

        if (area >= bestArea)
        {
            bestArea = area;
            bestScale = display.scale;
        }
    }

    return juce::jmax (1.0f, (float)bestScale);
}

float devicePixelsPerUnit (float displayScale, int windowWidth) noexcept
{
    // A display scale of 2 with a window 700 wide gives 2 × 0.5 = 1 device pixel per unit.
    return displayScale * contentScale (windowWidth);
}

std::vector<DisplayInfo> currentDisplays()
{
    std::vector<DisplayInfo> result;

    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        result.push_back ({display.totalArea, display.scale});

    return result;
}

namespace
{
    DeckBounds makeDeckBounds()
    {
        DeckBounds b;
        b.buttonA = {652, 32, 44, 30};
        b.buttonB = {704, 32, 44, 30};
        b.previousPreset = {70, 112, 30, 32};
        b.presetBox = {102, 112, 230, 32};
        b.nextPreset = {334, 112, 30, 32};

        // r is 334 + 30 = 364, so Save starts at 382, export at 450 and import at 510.
        const auto r = b.nextPreset.getRight();
        b.save = {r + 18, 112, 62, 32};
        b.exportPreset = {r + 86, 112, 54, 32};
        b.importPreset = {r + 146, 112, 54, 32};

        const int scopeModeX[] = {1008, 1090, 1172, 1254};

        for (size_t i = 0; i < b.scopeModes.size(); ++i)
            b.scopeModes[i] = {scopeModeX[i], 112, 76, 32};

        b.leftReel = {161, 203, 404, 404};
        b.rightReel = {825, 203, 404, 404};
        b.scope = {594, 333, 200, 86};
        b.autoGain = {655, 516, 77, 18};
        b.inputMeter = {70, 662, 622, 258};
        b.outputMeter = {708, 662, 622, 258};

        for (size_t i = 0; i < b.knobs.size(); ++i)
            b.knobs[i] = {179 + 155 * (int)i, 1042, 112, 112};

        for (size_t i = 0; i < 3; ++i)
        {
            b.tapeTypes[i] = {172 + 54 * (int)i, 1237, 48, 30};
            b.tapeSpeeds[i] = {1072 + 54 * (int)i, 1237, 48, 30};
        }

        return b;
    }
} // namespace

const DeckBounds& deckBounds()
{
    // A function-local static: initialised once on the first call, in a thread-safe way.
    static const auto bounds = makeDeckBounds();
    return bounds;
}

int knobCentre (size_t index) noexcept { return deckBounds().knobs[index].getCentreX(); }

juce::Rectangle<int> counterDigitCell (int index) noexcept
{
    // Digit i is centred at counterDigitCentre (i) in a 30 x 24 box from y = 458, its glow one
    // unit around it; the cell adds a margin for the glyphs' edges.
    return {(int)counterDigitCentre (index) - 18, 455, 36, 30};
}

std::vector<juce::Rectangle<int>> tickRepaintRegions (juce::Rectangle<int> layerBounds, const juce::String& shownCounter,
                                                      const juce::String& newCounter, bool readoutsChanged)
{
    std::vector<juce::Rectangle<int>> regions;
    const auto add = [&] (juce::Rectangle<int> region)
    {
        // Each region is cut to the layer, and one that falls wholly outside is dropped.
        region = region.getIntersection (layerBounds);

        if (!region.isEmpty())
            regions.push_back (region);
    };

    // Digits are compared place by place only when both texts have four characters; otherwise all
    // four cells repaint.
    const auto comparable = shownCounter.length() == 4 && newCounter.length() == 4;

    for (int i = 0; i < 4; ++i)
        if (!comparable || shownCounter[i] != newCounter[i])
            add (counterDigitCell (i));

    if (readoutsChanged)
        add (readoutBand);

    return regions;
}

} // namespace ferrovox::layout
