/*
 * Tests the look-ahead limiter and auto gain both on their own and inside the full processor.
 * Limiter tests cover latency, pure delay below the ceiling, the release curve, mono versus stereo
 * detection and reset. They also check sample-exact agreement with reference::ScanningLimiter over
 * many block sizes. Auto gain tests drive its averages and target directly, then check the settled
 * level of the whole chain at +6 dB and −20 dB output.
 */
#include "support/ProcessorFixture.h"

#include "engine/AutoGain.h"
#include "engine/LookAheadLimiter.h"
#include "reference/ReferenceChain.h"

#include <functional>

using namespace ferrovox;
using namespace ferrovox::test;

namespace
{
// Takes the vector by value and processes it in place as mono (no second channel), then returns
// the processed copy; the caller's vector is left unchanged.
std::vector<float> limit (LookAheadLimiter& limiter, std::vector<float> signal)
{
    limiter.process (signal.data(), nullptr, (int) signal.size());
    return signal;
}
} // namespace

TEST (LookAheadLimiter, FullScaleSampleAfterSilenceComesOutAtTheCeiling)
{
    LookAheadLimiter limiter;
    limiter.prepare (44100.0);
    // 88 samples at 44.1 kHz; the reset test below expects 96 at 48 kHz.
    ASSERT_EQ (limiter.getLatencySamples(), 88);

    std::vector<float> signal (400, 0.0f);
    // A single full-scale sample at index 0 after silence.
    signal[0] = 1.0f;
    const auto out = limit (limiter, signal);

    // Delayed by N - 1, by when the gain has long settled at 0.95.
    for (int i = 0; i < 87; ++i)
        EXPECT_EQ (out[(size_t) i], 0.0f);
    EXPECT_NEAR (out[87], 0.95f, 1.0e-4f);
    // Allows at most a millionth above 0.95, so the limited peak cannot poke through.
    EXPECT_LE (out[87], 0.95f * 1.000001f);
}

TEST (LookAheadLimiter, QuietSignalsPassUnchangedButDelayed)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        LookAheadLimiter limiter;
        limiter.prepare (rate);
        const int delay = limiter.getLatencySamples() - 1;
        std::vector<float> signal (3000);
        // A fixed seed gives the same noise on every run. The scale of 0.95 keeps every sample
        // within the ceiling, so the gain must stay at exactly 1.
        juce::Random random (3);
        for (auto& x : signal)
            x = 0.95f * (random.nextFloat() * 2.0f - 1.0f);
        const auto out = limit (limiter, signal);
        for (size_t i = 0; i + (size_t) delay < signal.size(); ++i)
            ASSERT_EQ (out[i + (size_t) delay], signal[i]) << rate << " " << i;
        EXPECT_EQ (limiter.getGain(), 1.0f);
    }
}

TEST (LookAheadLimiter, ReleasesWithAFiftyMillisecondTimeConstant)
{
    LookAheadLimiter limiter;
    limiter.prepare (48000.0);
    // 96 samples is the latency at 48 kHz, so after this call the 1.9 peak has passed through the
    // line and the gain sits at its target, 0.95 / 1.9 = 0.5.
    std::vector<float> burst (96, 0.0f);
    burst[0] = 1.9f; // target 0.5
    limit (limiter, burst);
    const float start = limiter.getGain();
    EXPECT_NEAR (start, 0.5f, 0.01f);

    // Once the peak has left the window, the gain recovers as 1 - (1 - g) e^(-t / 50 ms).
    std::vector<float> silence (2400, 0.0f); // 50 ms
    limit (limiter, silence);
    // With start = 0.5, expected = 1 − 0.5·e⁻¹ ≈ 0.816 after exactly one time constant.
    const float expected = 1.0f - (1.0f - start) * std::exp (-1.0f);
    EXPECT_NEAR (limiter.getGain(), expected, 0.01f);
}

TEST (LookAheadLimiter, MonoDetectsOnTheSingleChannel)
{
    LookAheadLimiter mono, stereo;
    mono.prepare (44100.0);
    stereo.prepare (44100.0);
    std::vector<float> signal (500), left (500), right (500);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = left[i] = right[i] = 2.0f * std::sin (0.05f * (float) i);

    mono.process (signal.data(), nullptr, 500);
    stereo.process (left.data(), right.data(), 500);
    EXPECT_EQ (signal, left);
    EXPECT_EQ (left, right);
}

TEST (LookAheadLimiter, ResetClearsTheLineButKeepsItsLength)
{
    LookAheadLimiter limiter;
    limiter.prepare (48000.0);
    std::vector<float> loud (50, 3.0f);
    limit (limiter, loud);
    limiter.reset();
    // reset restores unity gain, and the latency stays 96. The 200 zeros that follow come out as
    // zeros, so none of the 3.0 samples stays in the line.
    EXPECT_EQ (limiter.getGain(), 1.0f);
    EXPECT_EQ (limiter.getLatencySamples(), 96);
    const auto out = limit (limiter, std::vector<float> (200, 0.0f));
    for (float x : out)
        ASSERT_EQ (x, 0.0f);
}

TEST (AutoGain, TargetFollowsTheLevelRatioWithinLimits)
{
    struct Case
    {
        float inputAverage, outputAverage;
        bool on;
        float settlesAt;
    };
    // The target is the input average divided by the output average, limited to 0.5 to 2. A silent
    // or nearly silent output gives unity instead of a huge ratio.
    const Case cases[] = {
        { 0.2f, 0.1f, true, 2.0f },     // ratio 2
        { 0.2f, 0.001f, true, 2.0f },   // 200, limited to 2
        { 0.01f, 0.2f, true, 0.5f },    // 0.05, limited to 0.5
        { 0.3f, 0.0f, true, 1.0f },     // silent output: unity
        { 0.3f, 0.0000005f, true, 1.0f },
        { 0.2f, 0.1f, false, 1.0f },    // switched off: glides back to unity
    };
    for (const auto& c : cases)
    {
        AutoGain gain;
        gain.autoGain = 1.3f;
        gain.autoGainInputAverage = c.inputAverage;
        gain.autoGainOutputAverage = c.outputAverage;
        const float first = gain.computeFactor (c.on);
        // The first call moves autoGain 10 % of the way from 1.3 to the target. For a target of 2
        // that gives 1.3 + 0.7 × 0.1 = 1.37.
        EXPECT_NEAR (gain.autoGain, 1.3f + (c.settlesAt - 1.3f) * 0.1f, 1.0e-5f) << c.inputAverage;
        EXPECT_EQ (first, c.on ? gain.autoGain : 1.0f);
        // After 301 steps in total, the 0.9^301 remainder of the initial gap is far below the 1e-4
        // tolerance.
        for (int i = 0; i < 300; ++i)
            gain.computeFactor (c.on);
        EXPECT_NEAR (gain.autoGain, c.settlesAt, 1.0e-4f) << c.inputAverage << " " << c.outputAverage;
    }
}

TEST (AutoGain, AveragesUseAHalfSecondTimeConstant)
{
    AutoGain gain;
    // 22050 samples at 44.1 kHz is 0.5 s, one time constant. From zero, each average reaches (1 −
    // e⁻¹) ≈ 0.632 of its level.
    gain.updateAverages (1.0f, 0.5f, 22050, 44100.0); // one time constant
    EXPECT_NEAR (gain.autoGainInputAverage, 1.0f - std::exp (-1.0f), 1.0e-6f);
    EXPECT_NEAR (gain.autoGainOutputAverage, 0.5f * (1.0f - std::exp (-1.0f)), 1.0e-6f);
}

TEST (AutoGain, ChainSixDecibelsLouderSettlesAtAThreeDecibelCorrection)
{
    // Drive 0 (tape off), warmth 0.5, flutter and hiss 0, output +6 dB: autoGain squared times
    // 2 settles at 1, so the output ends up 3 dB above the input.
    auto processor = makePrepared (44100.0, 512);
    setNeutral (*processor);
    setPlain (*processor, "autogain", 1.0f);
    setPlain (*processor, "output", 6.0f);

    const auto in = makeSine (2, 44100 * 20, 44100.0, 300.0, 0.1f);
    const auto out = render (*processor, in, 512);
    const float ratio = out.getRMSLevel (0, out.getNumSamples() - 44100, 44100) / in.getRMSLevel (0, 0, 44100);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (ratio), 3.0f, 0.05f);
    // autoGain² × 2 = 1 gives autoGain ≈ 0.707, so the output divided by the 6 dB gain (a factor
    // of 2) is about 1/√2.
    EXPECT_NEAR (ratio / juce::Decibels::decibelsToGain (6.0f), 0.708f, 0.005f);
}

TEST (AutoGain, ChainTwentyDecibelsQuieterStopsAtTheRatioLimit)
{
    auto processor = makePrepared (44100.0, 512);
    setNeutral (*processor);
    setPlain (*processor, "autogain", 1.0f);
    setPlain (*processor, "output", -20.0f);

    const auto in = makeSine (2, 44100 * 20, 44100.0, 300.0, 0.1f);
    const auto out = render (*processor, in, 512);
    const float ratio = out.getRMSLevel (0, out.getNumSamples() - 44100, 44100) / in.getRMSLevel (0, 0, 44100);
    // Full correction would need a factor of 10, but the factor of 2 limit leaves the output at
    // 0.1 × 2 = 0.2 of the input RMS.
    EXPECT_NEAR (ratio, 0.1f * 2.0f, 0.002f);
}

TEST (LookAheadLimiter, SlidingMaximumMatchesTheFullScan)
{
    // Signals that stress a sliding maximum: ties, strictly falling runs (every sample a new
    // candidate), lone spikes leaving the window, sign flips, silence and constants.
    const int n = 6000;
    std::vector<std::pair<const char*, std::function<float (int)>>> signals;
    juce::Random random (1234);
    std::vector<float> noise (n);
    for (auto& x : noise)
        x = 3.0f * (random.nextFloat() * 2.0f - 1.0f);
    signals.push_back ({ "random", [&] (int i) { return noise[(size_t) i]; } });
    signals.push_back ({ "silence", [] (int) { return 0.0f; } });
    signals.push_back ({ "constant loud", [] (int) { return 1.7f; } });
    signals.push_back ({ "constant quiet", [] (int) { return -0.4f; } });
    signals.push_back ({ "descending ramps", [] (int i) { return 2.0f - 0.01f * (float) (i % 200); } });
    signals.push_back ({ "single spikes", [] (int i) { return i % 333 == 0 ? 5.0f : 0.01f; } });
    signals.push_back ({ "alternating signs", [] (int i) { return (i % 2 == 0 ? 1.0f : -1.0f) * (1.0f + 0.001f * (float) (i % 97)); } });
    signals.push_back ({ "ties", [] (int i) { return (i / 50) % 2 == 0 ? 1.25f : -1.25f; } });

    for (double rate : { 44100.0, 96000.0 })
        for (int channels : { 1, 2 })
            for (const auto& [name, signal] : signals)
            {
                LookAheadLimiter fast;
                reference::ScanningLimiter scan;
                fast.prepare (rate);
                scan.prepare (rate);

                std::vector<float> l1 (n), r1 (n);
                for (int i = 0; i < n; ++i)
                {
                    l1[(size_t) i] = signal (i);
                    // The right channel reads the same signal at (7i mod n), scaled by 0.7, so its
                    // peaks fall at different times from the left channel's.
                    r1[(size_t) i] = 0.7f * signal ((i * 7) % n);
                }
                auto l2 = l1, r2 = r1;

                // Blocks of varying size.
                for (int start = 0, block = 1; start < n; start += block, block = block % 300 + 37)
                {
                    const int len = std::min (block, n - start);
                    fast.process (l1.data() + start, channels > 1 ? r1.data() + start : nullptr, len);
                    scan.process (l2.data() + start, channels > 1 ? r2.data() + start : nullptr, len);
                }
                EXPECT_EQ (l1, l2) << name << ", " << rate << " Hz, " << channels << " channels";
                EXPECT_EQ (r1, r2) << name;
            }
}

TEST (LookAheadLimiter, QuietStretchesAfterLimitingMatchTheFullScan)
{
    // Loud bursts, then long quiet stretches in which the gain recovers and comes to rest just
    // below 1, where whole blocks pass at a constant gain; levels exactly at the ceiling, and a
    // burst that returns within a block.
    const int n = 120000;
    auto signal = [] (int i) {
        const float tone = 0.5f * std::sin (0.05f * (float) i);
        // A loud start (peak 2), a 7-sample burst at 90000 that fits inside one block, and 1000
        // alternating ±0.95 samples lying exactly at the ceiling found above.
        if (i < 500 || (i >= 90000 && i < 90007))
            return 4.0f * tone;
        if (i >= 60000 && i < 61000)
            return i % 2 == 0 ? 0.95f : -0.95f;
        return tone;
    };

    for (int channels : { 1, 2 })
    {
        LookAheadLimiter fast;
        reference::ScanningLimiter scan;
        fast.prepare (48000.0);
        scan.prepare (48000.0);

        std::vector<float> l1 ((size_t) n), r1 ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            l1[(size_t) i] = signal (i);
            r1[(size_t) i] = -0.8f * signal (i);
        }
        auto l2 = l1, r2 = r1;

        // Block sizes go 1, 62, 123, … and wrap after 700, so long quiet stretches span blocks of
        // many lengths.
        for (int start = 0, block = 1; start < n; start += block, block = block % 700 + 61)
        {
            const int len = std::min (block, n - start);
            fast.process (l1.data() + start, channels > 1 ? r1.data() + start : nullptr, len);
            scan.process (l2.data() + start, channels > 1 ? r2.data() + start : nullptr, len);
        }
        EXPECT_EQ (l1, l2) << channels << " channels";
        EXPECT_EQ (r1, r2) << channels << " channels";
        // After the last burst the gain recovers toward 1 without reaching it in the remaining
        // samples; together with the next check it must end between 0.9999 and 1.
        EXPECT_LT (fast.getGain(), 1.0f) << "the recovery rests just below 1";
        EXPECT_GT (fast.getGain(), 0.9999f);
    }
}
