#include "editor/EditorLayout.h"

#include <gtest/gtest.h>

namespace layout = ferrovox::layout;
using Rect = juce::Rectangle<int>;

TEST (EditorLayout, ContentScaleFollowsTheWidth)
{
    EXPECT_FLOAT_EQ (layout::contentScale (700), 0.5f);
    EXPECT_FLOAT_EQ (layout::contentScale (1400), 1.0f);
    EXPECT_FLOAT_EQ (layout::contentScale (1750), 1.25f);
    EXPECT_NEAR (700.0 / layout::aspectRatio, 660.0, 1e-9);
    EXPECT_NEAR (1750.0 / layout::aspectRatio, 1650.0, 1e-9);
}

TEST (EditorLayout, RenderScaleComesFromTheDisplayShowingMostOfTheEditor)
{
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

TEST (EditorLayout, BoundsTableMatchesThePanel)
{
    const auto& b = layout::deckBounds();

    EXPECT_EQ (b.save, Rect (382, 112, 62, 32));
    EXPECT_EQ (b.exportPreset, Rect (450, 112, 54, 32));
    EXPECT_EQ (b.importPreset, Rect (510, 112, 54, 32));
    EXPECT_EQ (b.scopeModes[3], Rect (1254, 112, 76, 32));
    EXPECT_EQ (b.tapeTypes[2], Rect (280, 1237, 48, 30));
    EXPECT_EQ (b.tapeSpeeds[0], Rect (1072, 1237, 48, 30));

    for (size_t i = 0; i < b.knobs.size(); ++i)
    {
        EXPECT_EQ (b.knobs[i].getWidth(), 112);
        EXPECT_EQ (b.knobs[i].getCentreX(), layout::knobCentres[i]) << "knob " << i;

        if (i > 0)
        {
            EXPECT_EQ (b.knobs[i].getX() - b.knobs[i - 1].getX(), 155);
        }
    }

    // Every control lies on the panel and no two overlap.
    std::vector<Rect> all{b.buttonA, b.buttonB, b.previousPreset, b.presetBox, b.nextPreset, b.save,
                          b.exportPreset, b.importPreset, b.leftReel, b.rightReel, b.scope, b.autoGain,
                          b.inputMeter, b.outputMeter};
    all.insert (all.end(), b.scopeModes.begin(), b.scopeModes.end());
    all.insert (all.end(), b.knobs.begin(), b.knobs.end());
    all.insert (all.end(), b.tapeTypes.begin(), b.tapeTypes.end());
    all.insert (all.end(), b.tapeSpeeds.begin(), b.tapeSpeeds.end());
    const Rect panel (10, 10, 1380, 1300);

    for (size_t i = 0; i < all.size(); ++i)
    {
        EXPECT_TRUE (panel.contains (all[i])) << all[i].toString();

        for (size_t j = i + 1; j < all.size(); ++j)
            EXPECT_FALSE (all[i].intersects (all[j])) << all[i].toString() << " and " << all[j].toString();
    }
}

TEST (EditorLayout, TickRepaintsCounterTapeBandAndReadouts)
{
    const auto& b = layout::deckBounds();
    const Rect layer (0, 0, 1400, 1320);

    const auto regions = layout::tickRepaintRegions (layer, b.leftReel, b.rightReel);
    ASSERT_EQ (regions.size(), 3u);
    EXPECT_EQ (regions[0], Rect (620, 453, 148, 34));
    EXPECT_EQ (regions[1], Rect (565, 589, 260, 15));
    EXPECT_EQ (regions[2], Rect (196, 1152, 1008, 30));

    EXPECT_TRUE (layout::tapeBand (b.leftReel, b.leftReel.withX (565)).isEmpty());

    // Clipped to the layer; regions outside it are left out.
    const auto clipped = layout::tickRepaintRegions ({0, 0, 700, 470}, b.leftReel, b.leftReel.withX (565));
    ASSERT_EQ (clipped.size(), 1u);
    EXPECT_EQ (clipped[0], Rect (620, 453, 80, 17));
}
