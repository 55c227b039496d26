#include "support/GuiTestHelpers.h"

#include "displays/TapeReelComponent.h"
#include "support/RepaintCollector.h"

#include "BinaryData.h"

using namespace ferrovox::test;

namespace
{
constexpr float kPi = juce::MathConstants<float>::pi;

/** A full-size atlas whose every used cell is one flat colour that names the cell. */
juce::Image numberedAtlas()
{
    juce::Image atlas (juce::Image::ARGB, 2048, 2048, true);
    juce::Graphics g (atlas);

    for (int cell = 0; cell < 60; ++cell)
    {
        g.setColour (juce::Colour ((juce::uint8) (cell * 4), (juce::uint8) (255 - cell * 4), (juce::uint8)128));
        g.fillRect ((cell % 8) * 256, (cell / 8) * 256, 256, 256);
    }

    return atlas;
}

/** The cell shown in the middle of a painted reel, read back from its colour. */
int shownCell (const juce::Image& painted)
{
    return juce::roundToInt (painted.getPixelAt (painted.getWidth() / 2, painted.getHeight() / 2).getRed() / 4.0);
}
} // namespace

TEST (TapeReelFrames, AngleMapsToTheNearestSixtiethCountedBackwards)
{
    struct Case
    {
        float angle;
        int frame;
    };

    const Case cases[] = {
        {0.0f, 0},        {kPi, 30},  {2.0f * kPi - 0.001f, 0}, // rounds to -60
        {1.0f, 50},                                             // the right reel's start: -9.55 rounds to -10
        {0.5f * kPi, 45}, {0.05f, 0},                           // -0.48 rounds to 0
        {0.06f, 59},                                            // -0.57 rounds to -1
        {6.2831855f, 0},
    };

    for (const auto& c : cases)
        EXPECT_EQ (TapeReelComponent::frameForAngle (c.angle), c.frame) << "angle " << c.angle;
}

TEST (TapeReelFrames, PaintedCellFollowsTheAngle)
{
    const auto atlas = numberedAtlas();

    for (const auto& [angle, cell] : {std::pair (0.0f, 0), std::pair (kPi, 30), std::pair (1.0f, 50),
                                      std::pair (2.0f * kPi - 0.001f, 0), std::pair (0.3f, 57)})
    {
        TapeReelComponent reel (1.0f, angle, atlas);
        reel.setSize (404, 404);
        EXPECT_EQ (shownCell (paintComponent (reel)), cell) << "angle " << angle;
    }
}

TEST (TapeReelDrawing, FillsASquareOneAndAHalfUnitsInsideTheSmallerSide)
{
    EXPECT_EQ (TapeReelComponent::reelArea (404, 404), juce::Rectangle<int> (1, 1, 401, 401));
    EXPECT_EQ (TapeReelComponent::reelArea (300, 200), juce::Rectangle<int> (51, 1, 197, 197));
    EXPECT_TRUE (TapeReelComponent::reelArea (2, 2).isEmpty());

    TapeReelComponent reel (1.0f, 0.0f, numberedAtlas());
    reel.setSize (404, 404);
    const auto image = paintComponent (reel);

    for (const auto& [x, y] : {std::pair (1, 1), std::pair (401, 401), std::pair (1, 200), std::pair (200, 401)})
        EXPECT_GT (image.getPixelAt (x, y).getAlpha(), 200) << x << ", " << y;

    for (const auto& [x, y] : {std::pair (0, 0), std::pair (402, 402), std::pair (0, 200), std::pair (403, 200),
                               std::pair (200, 0), std::pair (200, 402)})
        EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
}

TEST (TapeReelDrawing, MissingOrPlaceholderAtlasPaintsNothingAndKeepsTicking)
{
    for (const auto& atlas : {juce::Image(), juce::Image (juce::Image::ARGB, 1, 1, true),
                              juce::Image (juce::Image::ARGB, 2048, 1024, true)})
    {
        TapeReelComponent reel (1.0f, 0.0f, atlas);
        reel.setSize (404, 404);

        EXPECT_FALSE (reel.hasUsableAtlas());
        EXPECT_TRUE (isFullyTransparent (paintComponent (reel)));

        reel.timerCallback();
        reel.timerCallback();
        EXPECT_NEAR (reel.getAngle(), 0.02f, 1e-6f);
        EXPECT_TRUE (reel.isTimerRunning());
    }
}

TEST (TapeReelTicks, StepsByRateTimesSpeedFactorAndWrapsOnce)
{
    struct Case
    {
        float speedFactor, startAngle;
        bool running;
        float expected;
    };

    const Case cases[] = {
        {1.0f, 0.0f, false, 0.01f},
        {1.0f, 0.0f, true, 0.075f},
        {1.12f, 1.0f, false, 1.0112f},
        {1.12f, 1.0f, true, 1.084f},
        {1.0f, 6.28f, true, 6.355f - 6.2831855f}, // wraps
        {1.0f, 6.2831855f, false, 0.01f},         // over a full turn by one step
    };

    for (const auto& c : cases)
    {
        TapeReelComponent reel (c.speedFactor, c.startAngle, {});
        reel.setRunning (c.running);
        reel.timerCallback();
        EXPECT_NEAR (reel.getAngle(), c.expected, 1e-5f)
            << "factor " << c.speedFactor << " from " << c.startAngle << (c.running ? " running" : " idle");
    }
}

TEST (TapeReelTicks, RepaintsOnlyWhenAnotherCellShows)
{
    for (const auto& [speedFactor, running] : {std::pair (1.0f, false), std::pair (1.12f, false),
                                               std::pair (1.0f, true), std::pair (1.12f, true)})
    {
        TapeReelComponent reel (speedFactor, 0.3f, numberedAtlas());
        reel.setSize (40, 40); // small: the test paints it on every tick
        reel.stopTimer();
        auto* collector = new RepaintCollector();
        reel.setCachedComponentImage (collector);
        reel.setVisible (true);
        reel.setRunning (running);

        int cellChanges = 0;
        for (int tick = 0; tick < 200; ++tick)
        {
            const auto before = shownCell (paintComponent (reel));
            collector->clear();
            reel.timerCallback();
            const auto changed = shownCell (paintComponent (reel)) != before;
            cellChanges += changed ? 1 : 0;

            const auto repainted = collector->region (reel.getLocalBounds());
            EXPECT_EQ (!repainted.isEmpty(), changed) << "tick " << tick;
            if (changed)
                EXPECT_TRUE (repainted.containsRectangle (TapeReelComponent::reelArea (40, 40)));
        }

        // Idle, a cell lasts about ten ticks; running, most ticks show a new one.
        if (running)
            EXPECT_GT (cellChanges, 120) << speedFactor;
        else
            EXPECT_LT (cellChanges, 30) << speedFactor;
        EXPECT_GT (cellChanges, 15) << speedFactor;
    }
}

TEST (TapeReelTicks, DriftsAtAboutAQuarterRadianPerSecondFromConstructionWhenIdle)
{
    // Idle, a reel steps 0.01 rad about 24 times a second on its own timer: about 0.24 rad in a
    // second of real time. A late timer (a busy machine) can only make it slower.
    TapeReelComponent reel (1.0f, 0.0f, {});
    EXPECT_FALSE (reel.isRunning());

    const auto start = juce::Time::getMillisecondCounterHiRes();
    runMessageLoop (1000);
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;

    EXPECT_GT (reel.getAngle(), 0.15f * (float) seconds) << "the reel does not drift when idle, or too slowly";
    EXPECT_LT (reel.getAngle(), 0.26f * (float) seconds) << "the reel drifts faster than its frame rate";
}

TEST (ReelPictures, TheDifferenceOfTwoFramesCoversEveryChangedPixel)
{
    // Painted at a small size, so that the test stays quick; every pair of neighbouring frames.
    ReelFrameCache cache;
    constexpr int size = 121;
    cache.paintNow (size, {});

    for (int frame = 0; frame < ReelFrameCache::distinctFrames; ++frame)
    {
        const auto next = (frame + ReelFrameCache::distinctFrames - 1) % ReelFrameCache::distinctFrames;
        const auto a = cache.frame (size, frame), b = cache.frame (size, next);
        ASSERT_TRUE (a.isValid() && b.isValid());
        const auto changed = cache.difference (size, frame, next);
        ASSERT_TRUE (changed.has_value());
        int outside = 0, inside = 0;

        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    (changed->containsPoint ({x, y}) ? inside : outside)++;

        EXPECT_EQ (outside, 0) << "frame " << frame;
        EXPECT_GT (inside, 0) << "frame " << frame;
    }
}

TEST (ReelPictures, OneSizeIsHeldAtATimeWhileItIsInUse)
{
    ReelFrameCache cache;
    cache.paintNow (101, {});
    EXPECT_EQ (cache.bytesHeld(), (size_t)ReelFrameCache::distinctFrames * 101 * 101 * 3);

    // A reel of another size may not replace the pictures another reel is drawing, so that any
    // number of editors holds one set (at most 20 x 1003 x 1003 x 3 bytes, 60 MB, for a deck
    // 1750 wide on a display of scale 2); it draws from the atlas instead.
    ASSERT_TRUE (cache.frame (101, 7).isValid());
    EXPECT_FALSE (cache.request (151, {}));
    EXPECT_EQ (cache.heldSize(), 101);
    EXPECT_TRUE (cache.frame (151, 7).isNull());
}

TEST (TapeReelDrawing, DeckReelIsAsSharpAsTheDisplayAtEveryDensity)
{
    // Across the flange's edge on the middle row, the number of pixels that are neither the reel
    // nor the panel: the painted pictures smooth the edge over a pixel, the atlas's 256-pixel
    // cells stretched to the reel's size blur it over several.
    const auto edgePixels = [] (TapeReelComponent& reel, float scale)
    {
        reel.setSize (404, 404);
        reel.setRenderScale (scale);
        reel.setPaintsPicturesAtOnce (true);
        const auto image = paintComponent (reel, scale);
        int partial = 0;

        for (int x = 0; x < image.getWidth() / 4; ++x)
        {
            const auto alpha = image.getPixelAt (x, image.getHeight() / 2).getAlpha();
            partial += alpha > 12 && alpha < 243 ? 1 : 0;
        }

        return partial;
    };

    for (auto scale : {1.0f, 2.0f, 2.5f})
    {
        TapeReelComponent deck (1.0f, 0.3f);
        TapeReelComponent atlasOnly (1.0f, 0.3f, juce::ImageCache::getFromMemory (BinaryData::reel_atlas_png,
                                                                                 BinaryData::reel_atlas_pngSize));
        EXPECT_LE (edgePixels (deck, scale), 2) << "scale " << scale;
        EXPECT_TRUE (deck.drewPicture());
        EXPECT_GE (edgePixels (atlasOnly, scale), 3) << "scale " << scale;
    }
}
