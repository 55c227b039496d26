/*
 * Checks the tape reel display: how its angle picks one of sixty cells in an atlas, where in its
 * bounds the cell is drawn, how each timer tick advances and wraps the angle, and which ticks ask
 * for a repaint. The tests build a reel from a speed factor, a start angle and an atlas, call
 * timerCallback by hand and paint the reel into an image with the shared helpers. An atlas whose
 * cells are flat colours lets a painted pixel name the cell that was drawn.
 */
#include "GuiTestHelpers.h"

#include "displays/TapeReelComponent.h"
#include "support/RepaintCollector.h"

using namespace ferrovox::test;

namespace
{
constexpr float kPi = juce::MathConstants<float>::pi;

/** A full-size atlas whose every used cell is one flat colour that names the cell. */
juce::Image numberedAtlas()
{
    // Cells are 256 pixels square in eight columns, so the sixty used cells fill seven full rows
    // and four cells of an eighth (cell 59 sits at 768, 1792); the rest stays transparent.
    juce::Image atlas (juce::Image::ARGB, 2048, 2048, true);
    juce::Graphics g (atlas);

    for (int cell = 0; cell < 60; ++cell)
    {
        // Red is four times the cell number, at most 236 for cell 59, so it fits in a byte and
        // shownCell can divide it back.
        g.setColour (juce::Colour ((juce::uint8) (cell * 4), (juce::uint8) (255 - cell * 4), (juce::uint8)128));
        g.fillRect ((cell % 8) * 256, (cell / 8) * 256, 256, 256);
    }

    return atlas;
}

/** The cell shown in the middle of a painted reel, read back from its colour. */
int shownCell (const juce::Image& painted)
{
    // The centre pixel lies inside the drawn cell at the sizes these tests use; red 200, for
    // example, reads back as cell 50.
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

    // The frame is the angle counted in sixtieths of a turn, negated, rounded and taken modulo 60:
    // 1.0 rad is 9.55 sixtieths, -9.55 rounds to -10, and -10 wraps to 50.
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

    // 0.3 rad is 2.86 sixtieths, so -2.86 rounds to -3 and cell 57 is painted.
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
    // 1.5 units come off each side, so 404 leaves 401 and the origin 1.5 truncates to 1; for 300
    // by 200 the 197 square is centred across at (300 - 197) / 2 = 51.5, giving 51.
    EXPECT_EQ (TapeReelComponent::reelArea (404, 404), juce::Rectangle<int> (1, 1, 401, 401));
    EXPECT_EQ (TapeReelComponent::reelArea (300, 200), juce::Rectangle<int> (51, 1, 197, 197));
    EXPECT_TRUE (TapeReelComponent::reelArea (2, 2).isEmpty());

    TapeReelComponent reel (1.0f, 0.0f, numberedAtlas());
    reel.setSize (404, 404);
    const auto image = paintComponent (reel);

    // Pixels just inside the square's edges are opaque and those just outside are clear, so the
    // painted square is exactly reelArea.
    for (const auto& [x, y] : {std::pair (1, 1), std::pair (401, 401), std::pair (1, 200), std::pair (200, 401)})
        EXPECT_GT (image.getPixelAt (x, y).getAlpha(), 200) << x << ", " << y;

    for (const auto& [x, y] : {std::pair (0, 0), std::pair (402, 402), std::pair (0, 200), std::pair (403, 200),
                               std::pair (200, 0), std::pair (200, 402)})
        EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
}

TEST (TapeReelDrawing, MissingOrPlaceholderAtlasPaintsNothingAndKeepsTicking)
{
    // No image, a 1 by 1 placeholder and an atlas half the needed height all count as unusable.
    for (const auto& atlas : {juce::Image(), juce::Image (juce::Image::ARGB, 1, 1, true),
                              juce::Image (juce::Image::ARGB, 2048, 1024, true)})
    {
        TapeReelComponent reel (1.0f, 0.0f, atlas);
        reel.setSize (404, 404);

        EXPECT_FALSE (reel.hasUsableAtlas());
        EXPECT_TRUE (isFullyTransparent (paintComponent (reel)));

        reel.timerCallback();
        reel.timerCallback();
        // Two idle ticks of 0.01 rad each: the angle still advances when nothing is drawn.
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

    // Each tick adds 0.01 rad idle or 0.075 rad running, times the speed factor (1.12 times 0.075
    // is 0.084), and subtracts one full turn once the angle passes it.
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
        // An empty atlas is enough here, since ticks advance the angle without one.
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
        // The timer is stopped so that only the hand-called ticks below move the angle.
        reel.stopTimer();
        auto* collector = new RepaintCollector();
        // The component takes ownership of the collector, so it is not deleted here; setVisible
        // follows because a hidden component's repaints do not reach its cached image.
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
        // A cell spans 2π/60, about 0.105 rad: idle steps of 0.01 change it about 19 times in 200
        // ticks, and running steps of 0.075 about 143 times, so the floor of 15 holds in every
        // case.
        EXPECT_GT (cellChanges, 15) << speedFactor;
    }
}

TEST (TapeReelTicks, RunsItsOwnTimerEvery41MillisecondsFromConstruction)
{
    TapeReelComponent reel (1.0f, 0.0f, {});
    EXPECT_TRUE (reel.isTimerRunning());
    // 41 ms is about 24 ticks a second.
    EXPECT_EQ (reel.getTimerInterval(), 41);
    EXPECT_FALSE (reel.isRunning());

    // About seven ticks fit in 300 ms, enough to see an idle angle grow.
    runMessageLoop (300);
    EXPECT_GT (reel.getAngle(), 0.0f) << "the reel does not drift when idle";
}
