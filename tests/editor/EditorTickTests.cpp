/*
 * Checks DeckTick, which turns input and output RMS into meter levels, clip lamps, reel motion and
 * a wrapping tape counter. levelDb and smooth give the level and its ballistics, and
 * counterIncrement and advanceCounter move the counter by tape speed. advance applies them to both
 * channels each tick, scales the counter step by elapsed milliseconds when given, and returns
 * whether the reels run.
 */
#include "editor/EditorTick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using ferrovox::DeckTick;

TEST (EditorTick, LevelInDecibelsIsOffsetAndClamped)
{
    struct Case
    {
        float rms, db;
    };

    // Worked: 0.1 gives 20·log10(0.1) + 12 = -8, 1.0 gives 12, clamped to 3, and 1e-6 gives -108,
    // clamped to -20. Zero, negative and NaN all read the floor.
    const Case cases[] = {
        {0.0f, -20.0f}, {-0.5f, -20.0f}, {std::numeric_limits<float>::quiet_NaN(), -20.0f},
        {1.0e-6f, -20.0f}, {0.1f, -8.0f}, {0.25f, 12.0f + 20.0f * std::log10 (0.25f)},
        {1.0f, 3.0f}, {10.0f, 3.0f},
    };

    for (const auto& c : cases)
        EXPECT_NEAR (DeckTick::levelDb (c.rms), c.db, 1e-4f) << "rms " << c.rms;
}

TEST (EditorTick, SmoothingRisesFasterThanItFalls)
{
    // The first argument is the shown level, the second the target. Rising from -20 keeps 60.65%
    // of the gap (-12.13), falling from 0 closes only 8% (-1.6).
    EXPECT_NEAR (DeckTick::smooth (-20.0f, 0.0f), -20.0f * 0.6065f, 1e-5f);
    EXPECT_NEAR (DeckTick::smooth (0.0f, -20.0f), -20.0f * 0.08f, 1e-5f);
    EXPECT_FLOAT_EQ (DeckTick::smooth (-7.0f, -7.0f), -7.0f);
}

TEST (EditorTick, SilenceSinksTheMetersStopsTheReelsAndHoldsTheCounter)
{
    DeckTick tick;

    for (int i = 0; i < 20; ++i)
        tick.advance (0.3f, 0.3f, 1);

    ASSERT_TRUE (tick.reelsRunning);
    ASSERT_GT (tick.input.displayedDb, -1.0f);
    const auto counter = tick.tapeCounter;
    EXPECT_NEAR (counter, 20 * 1.7, 1e-9);

    // 0.001 RMS on the output is below the reels' threshold, so 400 such ticks sink both meters to
    // the floor while the counter stays still.
    for (int i = 0; i < 400; ++i)
        EXPECT_FALSE (tick.advance (0.0f, 0.001f, 1));

    EXPECT_NEAR (tick.input.displayedDb, -20.0f, 1e-3f);
    EXPECT_NEAR (tick.output.displayedDb, -20.0f, 1e-3f);
    EXPECT_FALSE (tick.input.clipLampOn());
    EXPECT_EQ (tick.tapeCounter, counter);

    // Either channel above the threshold runs the reels.
    EXPECT_TRUE (tick.advance (0.0f, 0.0021f, 1));
    EXPECT_TRUE (tick.advance (0.0021f, 0.0f, 1));
    // 0.002 on both channels does not run the reels, so the threshold lies between 0.002 and
    // 0.0021.
    EXPECT_FALSE (tick.advance (0.002f, 0.002f, 1));
}

TEST (EditorTick, ZeroDecibelsLightsTheLampForThatTickAndThirtyNineMore)
{
    // The smallest RMS that reads 0 dB or more.
    auto rms = 0.2511f;

    // With the +12 dB offset, 0 dB sits near 10^(-12/20) ≈ 0.2512, so this climbs one float at a
    // time from just below it.
    while (DeckTick::levelDb (rms) < 0.0f)
        rms = std::nextafter (rms, 1.0f);

    ASSERT_LT (DeckTick::levelDb (std::nextafter (rms, 0.0f)), 0.0f);

    DeckTick justBelow;
    justBelow.advance (0.0f, std::nextafter (rms, 0.0f), 1);
    EXPECT_FALSE (justBelow.output.clipLampOn());

    DeckTick tick;
    tick.advance (0.0f, rms, 1);
    EXPECT_TRUE (tick.output.clipLampOn());
    EXPECT_FALSE (tick.input.clipLampOn());

    // The lamp stays lit for the clipping tick and 39 silent ones, and goes out on the fortieth
    // silent tick.
    for (int i = 1; i < 40; ++i)
    {
        tick.advance (0.0f, 0.0f, 1);
        EXPECT_TRUE (tick.output.clipLampOn()) << "tick " << i;
    }

    tick.advance (0.0f, 0.0f, 1);
    EXPECT_FALSE (tick.output.clipLampOn());
}

TEST (EditorTick, CounterFollowsTheTapeSpeedAndWrapsBelowTenThousand)
{
    EXPECT_DOUBLE_EQ (DeckTick::counterIncrement (0), 0.85);
    EXPECT_DOUBLE_EQ (DeckTick::counterIncrement (1), 1.7);
    EXPECT_DOUBLE_EQ (DeckTick::counterIncrement (2), 3.4);

    DeckTick tick;
    tick.tapeCounter = 9998.0;
    // 9998 + 3.4 = 10001.4 wraps to 1.4. Likewise 9999.9 + 3.4 wraps to 3.3, while 9998.29 + 1.7 =
    // 9999.99 stays unwrapped.
    tick.advance (0.5f, 0.5f, 2);
    EXPECT_NEAR (tick.tapeCounter, 1.4, 1e-9);

    EXPECT_NEAR (DeckTick::advanceCounter (9999.9, 2), 3.3, 1e-9);
    EXPECT_NEAR (DeckTick::advanceCounter (9998.5, 1), 0.2, 1e-9);
    EXPECT_LT (DeckTick::advanceCounter (9998.29, 1), 10000.0);
}

TEST (EditorTick, CounterFollowsTheTimeThatPassedNotTheNumberOfTicks)
{
    // At 15 ips: 1.7 per 50 ms, whether the ticks come on time or late; a pause of more than a
    // second (a suspended computer) counts as a second; no time, or nonsense, counts as none.
    struct Case
    {
        double elapsedMs, gain;
    };

    // Worked: 62.5 ms gives 1.7 × 62.5 / 50 = 2.125, and 5000 ms is capped at 1000, giving 34.
    for (const auto& c : {Case{50.0, 1.7}, Case{100.0, 3.4}, Case{62.5, 2.125}, Case{25.0, 0.85}, Case{5000.0, 34.0},
                          Case{0.0, 0.0}, Case{-50.0, 0.0}, Case{std::nan (""), 0.0}})
    {
        DeckTick tick;
        tick.tapeCounter = 100.0;
        tick.advance (0.3f, 0.3f, 1, c.elapsedMs);
        EXPECT_NEAR (tick.tapeCounter - 100.0, c.gain, 1e-9) << c.elapsedMs << " ms";
    }

    // Twenty late ticks of 60 ms are 1.2 s of tape: 40.8 at 15 ips, not the 34 of twenty ticks.
    DeckTick late;

    for (int i = 0; i < 20; ++i)
        late.advance (0.3f, 0.3f, 1, 60.0);

    EXPECT_NEAR (late.tapeCounter, 40.8, 1e-9);
}
