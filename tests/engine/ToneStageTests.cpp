#include "engine/ToneStage.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace ferrovox;
using ferrovox::test::sineWave;

namespace
{
constexpr double kRate = 44100.0;

/** Steady-state gain in dB of one channel of the stage for a sine. */
float gainDb (ToneStage& stage, double frequency, bool tapeEngaged)
{
    auto signal = sineWave (44100, kRate, frequency, 0.5f);
    const auto input = signal;
    stage.process (signal.data(), nullptr, (int) signal.size(), tapeEngaged, 1.0f);
    double in = 0.0, out = 0.0;
    for (size_t i = 22050; i < signal.size(); ++i)
    {
        in += (double) input[i] * input[i];
        out += (double) signal[i] * signal[i];
    }
    return (float) (10.0 * std::log10 (out / in));
}

ToneStage prepared (int tapeType, float warmth, int speed)
{
    ToneStage stage;
    stage.prepare (kRate);
    stage.designTapeFilters (kTapeParams[(size_t) tapeType]);
    stage.updateWarmthShelf (warmth, speed, speedFactorsFor (speed).shelfSpeedFactor);
    return stage;
}

std::vector<float> run (ToneStage& stage, int channel, bool engaged, float gain = 1.0f)
{
    auto signal = sineWave (2048, kRate, 120.0, 0.5f);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] += 0.3f * (float) std::sin (0.9 * (double) i);
    if (channel == 0)
    {
        stage.process (signal.data(), nullptr, (int) signal.size(), engaged, gain);
    }
    else
    {
        std::vector<float> left (signal.size(), 0.0f);
        stage.process (left.data(), signal.data(), (int) signal.size(), engaged, gain);
    }
    return signal;
}
} // namespace

TEST (ToneStage, WarmthHalfIsFlatAtAnySpeed)
{
    for (int speed : { 0, 1, 2 })
    {
        auto stage = prepared (1, 0.5f, speed); // "499": no head bump, no lowpass
        auto signal = sineWave (4096, kRate, 200.0, 0.5f);
        const auto input = signal;
        stage.process (signal.data(), nullptr, (int) signal.size(), true, 1.0f);
        for (size_t i = 0; i < signal.size(); ++i)
            ASSERT_NEAR (signal[i], input[i], 1.0e-6f) << speed;
    }
}

TEST (ToneStage, ShelfCornerFollowsTheTapeSpeed)
{
    // Warmth 1 is a +2 dB low shelf: +2 dB far below the corner, +1 dB at it, flat far above.
    const std::pair<int, double> corners[] = { { 0, 150.0 }, { 1, 250.0 }, { 2, 400.0 } };
    for (const auto& [speed, corner] : corners)
    {
        auto atCorner = prepared (1, 1.0f, speed);
        auto farBelow = prepared (1, 1.0f, speed);
        auto farAbove = prepared (1, 1.0f, speed);
        EXPECT_NEAR (gainDb (atCorner, corner, true), 1.0f, 0.05f) << speed;
        EXPECT_NEAR (gainDb (farBelow, corner / 8.0, true), 2.0f, 0.1f) << speed;
        EXPECT_NEAR (gainDb (farAbove, corner * 16.0, true), 0.0f, 0.05f) << speed;
    }

    // Warmth 0 cuts by the same amount.
    auto cut = prepared (1, 0.0f, 1);
    EXPECT_NEAR (gainDb (cut, 30.0, true), -2.0f, 0.1f);
}

TEST (ToneStage, TapeTypesSelectHeadBumpAndLowpass)
{
    // "456": +1.5 dB shelf at 250 Hz; "911": +2 dB at 300 Hz and a 12 kHz first-order lowpass
    // (-3 dB at the corner); "499": neither. Warmth 0.5 keeps the warmth shelf flat.
    auto type456 = prepared (0, 0.5f, 1);
    auto type911Low = prepared (2, 0.5f, 1);
    auto type911High = prepared (2, 0.5f, 1);
    auto type499 = prepared (1, 0.5f, 1);
    EXPECT_TRUE (type456.isHeadBumpEnabled());
    EXPECT_FALSE (type456.isLowpassEnabled());
    EXPECT_NEAR (gainDb (type456, 30.0, true), 1.5f, 0.1f);
    EXPECT_NEAR (gainDb (type911Low, 30.0, true), 2.0f, 0.1f);
    EXPECT_NEAR (gainDb (type911High, 12000.0, true), -3.0f, 0.3f);
    EXPECT_NEAR (gainDb (type499, 30.0, true), 0.0f, 0.01f);
}

TEST (ToneStage, DisengagedTapeSkipsHeadBumpAndLowpassButNotTheShelf)
{
    auto engaged = prepared (2, 1.0f, 1);
    auto disengaged = prepared (2, 1.0f, 1);
    EXPECT_GT (std::abs (gainDb (engaged, 60.0, true) - gainDb (disengaged, 60.0, false)), 1.0f);

    auto withTapeFilters = prepared (2, 1.0f, 1);
    auto shelfOnly = prepared (1, 1.0f, 1); // same warmth shelf, no tape filters
    EXPECT_EQ (run (withTapeFilters, 0, false), run (shelfOnly, 0, true));
}

TEST (ToneStage, SwitchingToFourNinetyNineStopsTheTapeFiltersAtOnce)
{
    // A stage that ran "911" and then got "499" sounds exactly like a stage that only knew "499"
    // (compared on the channel whose warmth shelf has the same history in both).
    auto switched = prepared (2, 0.7f, 1);
    run (switched, 0, true);
    switched.designTapeFilters (kTapeParams[1]);
    auto fresh = prepared (1, 0.7f, 1);

    EXPECT_FALSE (switched.isHeadBumpEnabled());
    EXPECT_FALSE (switched.isLowpassEnabled());
    EXPECT_EQ (run (switched, 1, true), run (fresh, 1, true));
}

TEST (ToneStage, WarmthShelfRedesignThreshold)
{
    // A move below 0.001 keeps the old design; 0.001 or more (or a speed change) redesigns.
    struct Case
    {
        float secondWarmth;
        int secondSpeed;
        bool redesigned;
    };
    const Case cases[] = { { 0.7009f, 1, false }, { 0.6991f, 1, false }, { 0.7011f, 1, true }, { 0.71f, 1, true },
                           { 0.7f, 2, true } };

    for (const auto& c : cases)
    {
        auto stage = prepared (1, 0.7f, 1);
        stage.updateWarmthShelf (c.secondWarmth, c.secondSpeed, speedFactorsFor (c.secondSpeed).shelfSpeedFactor);
        auto old = prepared (1, 0.7f, 1);
        auto fresh = prepared (1, c.secondWarmth, c.secondSpeed);

        const auto out = run (stage, 0, true);
        EXPECT_EQ (out, run (c.redesigned ? fresh : old, 0, true)) << c.secondWarmth << " " << c.secondSpeed;
    }
}

TEST (ToneStage, RedesignKeepsStatesButDisengagingClearsTheTapeFilters)
{
    // "911" to "456": the head bump changes design without losing its state, so a stage that
    // switched mid-stream differs from one started fresh on "456".
    auto switched = prepared (2, 0.5f, 1);
    run (switched, 1, true);
    switched.designTapeFilters (kTapeParams[0]);
    auto fresh = prepared (0, 0.5f, 1);
    EXPECT_NE (run (switched, 1, true), run (fresh, 1, true));

    // A disengaged block clears the head bump and lowpass of that channel: afterwards the
    // channel runs like one whose tape filters never ran (up to the warmth shelf's own rounding
    // residue), while a channel that stayed engaged still carries their state.
    auto cleared = prepared (0, 0.5f, 1);
    auto kept = prepared (0, 0.5f, 1);
    auto never = prepared (0, 0.5f, 1);
    run (cleared, 0, true);
    run (kept, 0, true);
    float silence[3][4] = {};
    cleared.process (silence[0], nullptr, 4, false, 1.0f);
    kept.process (silence[1], nullptr, 4, true, 1.0f);
    never.process (silence[2], nullptr, 4, false, 1.0f);

    const auto c = run (cleared, 0, true);
    const auto k = run (kept, 0, true);
    const auto n = run (never, 0, true);
    float clearedDiff = 0.0f, keptDiff = 0.0f;
    for (size_t i = 0; i < n.size(); ++i)
    {
        clearedDiff = std::max (clearedDiff, std::abs (c[i] - n[i]));
        keptDiff = std::max (keptDiff, std::abs (k[i] - n[i]));
    }
    EXPECT_LT (clearedDiff, 1.0e-5f);
    EXPECT_GT (keptDiff, 1.0e-3f);
}
