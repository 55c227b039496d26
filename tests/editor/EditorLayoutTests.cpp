/*
 * Checks the editor's layout functions: how the content scale and aspect ratio follow the window
 * width, and how the render scale is picked from the display that shows most of the editor. It
 * also checks the fixed deck rectangles for alignment, mirroring, even spacing and overlap, and
 * which counter cells and readouts a timer tick repaints. Every function is called directly with
 * plain rectangles and strings, so no component is built.
 */
#include "editor/EditorLayout.h"

#include <gtest/gtest.h>

namespace layout = ferrovox::layout;
using Rect = juce::Rectangle<int>;

TEST (EditorLayout, ContentScaleFollowsTheWidth)
{
    // The content scale is the width over 1400: 700 gives 0.5 and 1750 gives 1.25.
    EXPECT_FLOAT_EQ (layout::contentScale (700), 0.5f);
    EXPECT_FLOAT_EQ (layout::contentScale (1400), 1.0f);
    EXPECT_FLOAT_EQ (layout::contentScale (1750), 1.25f);
    // The ratio is 700 / 660, so 1750 wide gives 1650 high and the 1400 design width gives 1320.
    EXPECT_NEAR (700.0 / layout::aspectRatio, 660.0, 1e-9);
    EXPECT_NEAR (1750.0 / layout::aspectRatio, 1650.0, 1e-9);
}

TEST (EditorLayout, RenderScaleComesFromTheDisplayShowingMostOfTheEditor)
{
    // The right display starts where the left one ends, at x = 1920, with twice the density.
    const layout::DisplayInfo left{{0, 0, 1920, 1080}, 1.0};
    const layout::DisplayInfo right{{1920, 0, 2560, 1440}, 2.0};
    const layout::DisplayInfo smallScale{{0, 0, 1920, 1080}, 0.75};

    struct Case
    {
        const char* what;
        Rect editor;
        std::vector<layout::DisplayInfo> displays;
        float expected;
    };

    // The editor overlaps each display, and the one with the larger overlap wins. At x = 1600 it
    // covers 320 columns of the left display and 380 of the right, so the right wins. At x = 1570
    // each gets 350, so the tie goes to the display listed later. An empty list gives 2, and a
    // scale under 1 is raised to 1. A 60000 by 60000 overlap is 3.6e9, which is beyond a 32-bit
    // int.
    const Case cases[] = {
        {"no displays", {0, 0, 700, 660}, {}, 2.0f},
        {"inside one", {100, 100, 700, 660}, {left, right}, 1.0f},
        {"mostly on the right", {1600, 100, 700, 660}, {left, right}, 2.0f},
        {"mostly on the left", {1500, 100, 700, 660}, {left, right}, 1.0f},
        {"straddling equally: the later wins", {1570, 100, 700, 660}, {left, right}, 2.0f},
        {"straddling equally, listed the other way", {1570, 100, 700, 660}, {right, left}, 1.0f},
        {"off every display: the last one", {-5000, -5000, 700, 660}, {right, left}, 1.0f},
        {"scale below one is raised", {100, 100, 700, 660}, {smallScale}, 1.0f},
        {"huge areas do not overflow", {0, 0, 60000, 60000}, {{{0, 0, 60000, 60000}, 3.0}, left}, 3.0f},
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (layout::renderScale (c.editor, c.displays), c.expected) << c.what;
}

TEST (EditorLayout, ControlsStandInAlignedRowsMirroredAboutTheCentreWithoutOverlapping)
{
    // A mirrored pair about the centre line satisfies left x plus right edge = designWidth.
    const auto& b = layout::deckBounds();
    const int centre = layout::designWidth;

    // The preset row reads left to right, every control on one line.
    const std::vector<Rect> presetRow{b.previousPreset, b.presetBox, b.nextPreset, b.save, b.exportPreset,
                                      b.importPreset, b.scopeModes[0], b.scopeModes[1], b.scopeModes[2], b.scopeModes[3]};
    for (size_t i = 1; i < presetRow.size(); ++i)
    {
        EXPECT_EQ (presetRow[i].getY(), presetRow[0].getY()) << presetRow[i].toString();
        EXPECT_EQ (presetRow[i].getHeight(), presetRow[0].getHeight()) << presetRow[i].toString();
        // Rectangle right edges are exclusive, so a strict greater-than demands a gap of at least
        // one unit between neighbours.
        EXPECT_GT (presetRow[i].getX(), presetRow[i - 1].getRight()) << presetRow[i].toString();
    }

    // Meters, the A/B switches and the two switch rows mirror each other about the panel's centre
    // line; the reels stand level with each other at the same size.
    EXPECT_EQ (b.leftReel.getY(), b.rightReel.getY());
    EXPECT_EQ (b.leftReel.getWidth(), b.rightReel.getWidth());
    // Each row runs left to right, so the first tape type pairs with the last tape speed.
    const std::pair<Rect, Rect> mirrored[] = {{b.inputMeter, b.outputMeter},
                                              {b.tapeTypes[0], b.tapeSpeeds[2]},
                                              {b.tapeTypes[2], b.tapeSpeeds[0]},
                                              {b.buttonA, b.buttonB}};
    for (const auto& [left, right] : mirrored)
    {
        EXPECT_EQ (left.getX() + right.getRight(), centre) << left.toString() << " and " << right.toString();
        EXPECT_EQ (left.getY(), right.getY()) << left.toString() << " and " << right.toString();
        EXPECT_EQ (left.getHeight(), right.getHeight()) << left.toString() << " and " << right.toString();
    }

    // Seven equal knobs, evenly spaced and centred, each where the faceplate prints its label.
    const int pitch = b.knobs[1].getX() - b.knobs[0].getX();
    EXPECT_GT (pitch, b.knobs[0].getWidth());
    EXPECT_EQ (b.knobs.front().getX() + b.knobs.back().getRight(), centre);
    for (size_t i = 0; i < b.knobs.size(); ++i)
    {
        EXPECT_EQ (b.knobs[i].getWidth(), b.knobs[i].getHeight()) << "knob " << i;
        EXPECT_EQ (b.knobs[i].getWidth(), b.knobs[0].getWidth()) << "knob " << i;
        EXPECT_EQ (b.knobs[i].getY(), b.knobs[0].getY()) << "knob " << i;
        if (i > 0)
            EXPECT_EQ (b.knobs[i].getX() - b.knobs[i - 1].getX(), pitch) << "knob " << i;
    }

    // Every control lies on the panel and no two overlap.
    std::vector<Rect> all{b.buttonA, b.buttonB, b.previousPreset, b.presetBox, b.nextPreset, b.save,
                          b.exportPreset, b.importPreset, b.leftReel, b.rightReel, b.scope, b.autoGain,
                          b.inputMeter, b.outputMeter};
    all.insert (all.end(), b.scopeModes.begin(), b.scopeModes.end());
    all.insert (all.end(), b.knobs.begin(), b.knobs.end());
    all.insert (all.end(), b.tapeTypes.begin(), b.tapeTypes.end());
    all.insert (all.end(), b.tapeSpeeds.begin(), b.tapeSpeeds.end());
    // This panel leaves a 10-unit border inside the 1400 by 1320 design area.
    const Rect panel (10, 10, 1380, 1300);

    for (size_t i = 0; i < all.size(); ++i)
    {
        EXPECT_TRUE (panel.contains (all[i])) << all[i].toString();

        // Starting j after i tests each pair once. intersects treats edges that only touch as not
        // overlapping.
        for (size_t j = i + 1; j < all.size(); ++j)
            EXPECT_FALSE (all[i].intersects (all[j])) << all[i].toString() << " and " << all[j].toString();
    }
}

TEST (EditorLayout, TickRepaintsTheCounterDigitsAndReadoutsThatChanged)
{
    const Rect layer (0, 0, 1400, 1320);
    const Rect readouts (196, 1152, 1008, 30);
    // From the clipped case below, cell i starts at x = 631 + 30 i and y = 455, and is 36 wide.
    const auto cell = [] (int i) { return layout::counterDigitCell (i); };

    // Each cell covers its digit's box and glow, (x - 16, 457) to (x + 16, 483) for
    // x = 649 + 30 i, inside the counter window.
    for (int i = 0; i < 4; ++i)
    {
        // Digit centres fall at 649, 679, 709 and 739. The counter window spans x 620 to 768 and y
        // 453 to 487.
        const auto x = 649 + 30 * i;
        EXPECT_TRUE (cell (i).contains (Rect (x - 16, 457, 32, 26))) << i;
        EXPECT_TRUE (Rect (620, 453, 148, 34).contains (cell (i))) << i;
    }

    using Rects = std::vector<Rect>;
    // Only digits that differ are repainted, and an empty shown string counts as every digit
    // differing. The readouts strip is added only when the flag is set. A 700 by 470 layer clips
    // cell 2 to 9 wide and drops cell 3 and the readouts.
    const std::tuple<const char*, const char*, bool, Rects> cases[] = {
        {"0042", "0042", false, {}},
        {"0042", "0043", false, {cell (3)}},
        {"0049", "0050", true, {cell (2), cell (3), readouts}},
        {"9999", "0000", false, {cell (0), cell (1), cell (2), cell (3)}},
        {"", "0000", false, {cell (0), cell (1), cell (2), cell (3)}}, // nothing shown yet
        {"0042", "0042", true, {readouts}},
    };

    // EXPECT_EQ compares vectors, so order counts: changed cells in ascending index, then the
    // readouts last.
    for (const auto& [shown, next, readoutsChanged, expected] : cases)
        EXPECT_EQ (layout::tickRepaintRegions (layer, shown, next, readoutsChanged), expected)
            << shown << " -> " << next;

    // Clipped to the layer; regions outside it are left out.
    EXPECT_EQ (layout::tickRepaintRegions ({0, 0, 700, 470}, "0000", "1111", true),
               (Rects{Rect (631, 455, 36, 15), Rect (661, 455, 36, 15), Rect (691, 455, 9, 15)}));
}
