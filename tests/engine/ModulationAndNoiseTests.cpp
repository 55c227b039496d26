#include "support/ProcessorFixture.h"

#include "engine/TapeHiss.h"
#include "engine/WowFlutter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

using namespace ferrovox;
using ferrovox::test::rmsOf;

TEST (WowFlutter, DepthsAndCentreDelay)
{
    struct Case
    {
        float flutter, speedFactor;
        double rate;
        float wow, flutterDepth, centre;
    };
    // f = flutter x speed factor; wow = 0.0004 sr f, flutter = 0.00008 sr f, centre = 1 + both.
    const Case cases[] = {
        { 1.0f, 1.4f, 44100.0, 24.696f, 4.9392f, 30.6352f }, // 7.5 ips
        { 0.5f, 0.5f, 44100.0, 4.41f, 0.882f, 6.292f },      // 30 ips: f = 0.25
        { 0.03f, 1.0f, 48000.0, 0.576f, 0.1152f, 1.6912f },  // default at 15 ips
    };
    for (const auto& c : cases)
    {
        const auto d = WowFlutter::depthsFor (c.flutter, c.speedFactor, c.rate);
        EXPECT_NEAR (d.wow, c.wow, 1.0e-4f);
        EXPECT_NEAR (d.flutter, c.flutterDepth, 1.0e-4f);
        EXPECT_NEAR (d.centre, c.centre, 1.0e-4f);
        // The swing never reaches past the line: N - 2 is more than a second.
        EXPECT_LT (d.centre + d.wow + d.flutter, (float) (c.rate - 2.0));
        EXPECT_GE (d.centre - d.wow - d.flutter, 0.999f);
    }
}

TEST (WowFlutter, DelayAtAKnownMomentFollowsThePhasesAndDepths)
{
    // A ramp x[i] = i / 1024 comes out as (i - delay) / 1024 wherever the delay is shorter than
    // the ramp so far, since linear interpolation is exact on a straight line. Output sample n
    // sees the phases after n + 1 advances: wow (n + 1) 0.7 / sr, flutter (n + 1) 9 / sr, the
    // right channel 0.15 and 0.23 cycles further. With f = flutter x speed factor the delay is
    // 1 + (0.00008 + 0.0004) sr f + 0.0004 sr f sin (2 pi wow) + 0.00008 sr f sin (2 pi flutter).
    struct Case
    {
        double rate;
        float flutter, speedFactor;
        int n;
        double left, right;
    };
    const Case cases[] = {
        // 7.5 ips, 0.05 s: f = 1.4; depths 24.696 and 4.9392, centre 30.6352.
        // Left phases 0.035 and 0.45: 30.6352 + 24.696 x 0.216440 + 4.9392 x 0.309017.
        // Right phases 0.185 and 0.68: 30.6352 + 24.696 x 0.917755 - 4.9392 x 0.904827.
        { 44100.0, 1.0f, 1.4f, 2204, 37.548762, 48.830946 },
        // 30 ips, 0.1 s: f = 0.25; depths 4.8 and 0.96, centre 6.76.
        // Left phases 0.07 and 0.9: 6.76 + 4.8 x 0.425779 - 0.96 x 0.587785.
        // Right phases 0.22 and 0.13: 6.76 + 4.8 x 0.982287 + 0.96 x 0.728969.
        { 48000.0, 0.5f, 0.5f, 4799, 8.239467, 12.174789 },
    };

    for (const auto& c : cases)
    {
        WowFlutter stage;
        stage.prepare (c.rate);
        std::vector<float> left ((size_t) c.n + 1), right ((size_t) c.n + 1);
        for (int i = 0; i <= c.n; ++i)
            left[(size_t) i] = right[(size_t) i] = (float) i / 1024.0f;

        // In blocks of 100, as a host would hand them over.
        for (int start = 0; start <= c.n; start += 100)
        {
            const int length = std::min (100, c.n + 1 - start);
            stage.process (left.data() + start, right.data() + start, length, c.flutter, c.speedFactor);
        }

        EXPECT_NEAR ((double) c.n - 1024.0 * left[(size_t) c.n], c.left, 0.01) << c.rate;
        EXPECT_NEAR ((double) c.n - 1024.0 * right[(size_t) c.n], c.right, 0.01) << c.rate;
    }
}

TEST (WowFlutter, MonoAdvancesTheRightPhasesButLeavesTheRightLineAlone)
{
    WowFlutter stage;
    stage.prepare (48000.0);
    std::vector<float> signal (1000, 0.25f);
    stage.process (signal.data(), nullptr, 1000, 0.5f, 1.0f);

    const auto& phases = stage.getPhases();
    EXPECT_NEAR (phases[0], 1000.0f * 0.7f / 48000.0f, 1.0e-5f);
    EXPECT_NEAR (phases[1], 1000.0f * 9.0f / 48000.0f, 1.0e-4f);
    EXPECT_NEAR (phases[2], 0.15f + 1000.0f * 0.7f / 48000.0f, 1.0e-5f);
    EXPECT_NEAR (phases[3], 0.23f + 1000.0f * 9.0f / 48000.0f, 1.0e-4f);
    EXPECT_EQ (stage.getWritePosition(), 1000);
    for (float v : stage.getRightBuffer())
        ASSERT_EQ (v, 0.0f);
}

TEST (WowFlutter, PhasesWrapAndTheLineIsShared)
{
    WowFlutter stage;
    stage.prepare (1000.0); // N = 1100
    std::vector<float> left (2500, 0.1f), right (2500, -0.1f);
    stage.process (left.data(), right.data(), 2500, 1.0f, 1.0f);
    for (float phase : stage.getPhases())
    {
        EXPECT_GE (phase, 0.0f);
        EXPECT_LE (phase, 1.0f);
    }
    EXPECT_EQ (stage.getWritePosition(), 2500 % 1100);
}

namespace
{
std::vector<float> hissFrom (TapeHiss& hiss, int numSamples, float amount, float speedFactor, std::vector<float>* right)
{
    std::vector<float> left ((size_t) numSamples, 0.0f);
    if (right != nullptr)
        right->assign ((size_t) numSamples, 0.0f);
    hiss.process (left.data(), right != nullptr ? right->data() : nullptr, numSamples, amount, speedFactor);
    return left;
}

/** Tape noise at level 1 written out plainly in double: white noise 2r - 1 from a generator
    with the given seed, the seven-pole pink filter, and the bilinear transform of the highpass
    s^2 / (s^2 + s / Q + 1) at 400 Hz with Q 0.7. */
class ReferenceHiss
{
public:
    ReferenceHiss (juce::int64 seed, double rate) : random (seed)
    {
        const double k = std::tan (juce::MathConstants<double>::pi * 400.0 / rate), q = 0.7;
        const double norm = 1.0 / (1.0 + k / q + k * k);
        b0 = norm;
        b1 = -2.0 * norm;
        b2 = norm;
        a1 = 2.0 * (k * k - 1.0) * norm;
        a2 = (1.0 - k / q + k * k) * norm;
    }

    double next()
    {
        const double white = 2.0 * random.nextFloat() - 1.0;
        p[0] = 0.99886 * p[0] + 0.0555179 * white;
        p[1] = 0.99332 * p[1] + 0.0750759 * white;
        p[2] = 0.96900 * p[2] + 0.1538520 * white;
        p[3] = 0.86650 * p[3] + 0.3104856 * white;
        p[4] = 0.55000 * p[4] + 0.5329522 * white;
        p[5] = -0.7616 * p[5] - 0.0168980 * white;
        const double pink = (p[0] + p[1] + p[2] + p[3] + p[4] + p[5] + p[6] + 0.5362 * white) * 0.11;
        p[6] = 0.115926 * white;

        const double y = b0 * pink + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = pink;
        y2 = y1;
        y1 = y;
        return y;
    }

    std::vector<float> take (int numSamples)
    {
        std::vector<float> samples ((size_t) numSamples);
        for (auto& s : samples)
            s = (float) next();
        return samples;
    }

private:
    juce::Random random;
    double p[7] {};
    double b0, b1, b2, a1, a2;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
};
} // namespace

TEST (TapeHiss, LevelLaw)
{
    EXPECT_FLOAT_EQ (TapeHiss::levelFor (0.05f, 1.0f), 0.05f * 0.05f * 0.0015f);
    EXPECT_FLOAT_EQ (TapeHiss::levelFor (1.0f, 1.5f), 0.0015f * 1.5f);
    EXPECT_FLOAT_EQ (TapeHiss::levelFor (1.0f, 0.4f), 0.0015f * 0.4f);
    EXPECT_FLOAT_EQ (TapeHiss::levelFor (0.01f, 1.0f), 0.01f * 0.01f * 0.0015f);
}

TEST (TapeHiss, SeededNoiseMatchesAPlainPinkAndHighpassReference)
{
    // Each channel against the reference with its own seed, at two rates and levels.
    struct Case
    {
        double rate;
        float hiss, speedFactor;
    };
    for (const auto& c : { Case { 44100.0, 1.0f, 1.0f }, Case { 96000.0, 0.5f, 1.5f } })
    {
        TapeHiss hiss;
        hiss.prepare (c.rate);
        hiss.seed (31, 32);
        std::vector<float> right;
        const auto left = hissFrom (hiss, 44100, c.hiss, c.speedFactor, &right);

        const double level = (double) c.hiss * c.hiss * 0.0015 * c.speedFactor;
        for (const auto& [seed, samples] : { std::pair<int, const std::vector<float>*> { 31, &left }, { 32, &right } })
        {
            const auto expected = ReferenceHiss (seed, c.rate).take (44100);
            double error = 0.0;
            for (size_t i = 0; i < expected.size(); ++i)
                error += std::pow ((double) (*samples)[i] - level * expected[i], 2.0);
            EXPECT_LT (std::sqrt (error / (double) expected.size()), 3.0e-4 * level * rmsOf (expected))
                << c.rate << " Hz, seed " << seed;
        }
    }
}

TEST (TapeHiss, LevelInTheProcessorFollowsTheSpeedAndNotTheGains)
{
    // Silence in, everything else neutral: the output is the hiss alone, at hiss^2 x 0.0015 x
    // 1.5, 1 or 0.4 times the level-1 reference, whatever the input, output and auto gains.
    constexpr double rate = 48000.0;
    const double unitRms = rmsOf (ReferenceHiss (1, rate).take (2 * (int) rate));

    struct Case
    {
        float tapespeed, hiss, inputDb, outputDb, autogain;
        double level;
    };
    const Case cases[] = {
        { 0, 1.0f, 0, 0, 0, 0.0015 * 1.5 },    // 7.5 ips
        { 1, 1.0f, 0, -24, 0, 0.0015 },        // 15 ips, output at its lowest
        { 2, 1.0f, 12, 6, 1, 0.0015 * 0.4 },   // 30 ips, input and output at their highest, auto gain on
        { 1, 0.5f, -12, 6, 1, 0.25 * 0.0015 }, // a quarter of the level at half the hiss
    };

    for (const auto& c : cases)
    {
        auto processor = ferrovox::test::makePrepared (rate, 512);
        ferrovox::test::setNeutral (*processor);
        ferrovox::test::PlainSettings { c.inputDb, 0, 0, c.outputDb, 0.5f, 0, 0, c.hiss, c.autogain, c.tapespeed }
            .applyTo (*processor);
        juce::AudioBuffer<float> silence (2, 2 * (int) rate);
        silence.clear();
        const auto out = ferrovox::test::render (*processor, silence, 512);

        for (int ch = 0; ch < 2; ++ch)
            EXPECT_NEAR (rmsOf (out, ch, 4800, out.getNumSamples() - 4800) / (c.level * unitRms), 1.0, 0.03)
                << "speed " << c.tapespeed << ", output " << c.outputDb << " dB, channel " << ch;
    }
}

TEST (TapeHiss, ChannelsAreUncorrelatedAndHighpassed)
{
    TapeHiss hiss;
    hiss.prepare (44100.0);
    std::vector<float> right;
    const auto left = hissFrom (hiss, 88200, 1.0f, 1.0f, &right);

    double lr = 0.0, ll = 0.0, rr = 0.0, mean = 0.0;
    for (size_t i = 0; i < left.size(); ++i)
    {
        lr += (double) left[i] * right[i];
        ll += (double) left[i] * left[i];
        rr += (double) right[i] * right[i];
        mean += left[i];
    }
    EXPECT_LT (std::abs (lr / std::sqrt (ll * rr)), 0.05);
    EXPECT_LT (std::abs (mean / (double) left.size()), 1.0e-5); // no DC through the highpass
}

TEST (TapeHiss, MonoRunsOnlyTheLeftGenerator)
{
    // After a mono stretch, the right generator continues exactly where a fresh one would start.
    TapeHiss monoFirst, fresh;
    for (auto* h : { &monoFirst, &fresh })
    {
        h->prepare (44100.0);
        h->seed (21, 22);
    }
    hissFrom (monoFirst, 5000, 0.5f, 1.0f, nullptr);
    for (float v : monoFirst.getPinkState (1))
        EXPECT_EQ (v, 0.0f);

    std::vector<float> rightA, rightB;
    hissFrom (monoFirst, 1000, 0.5f, 1.0f, &rightA);
    hissFrom (fresh, 1000, 0.5f, 1.0f, &rightB);
    EXPECT_EQ (rightA, rightB);
}

TEST (TapeHiss, SeededNoiseIsTheGeneratorsSequenceFilteredInFloat)
{
    // Bit for bit: each channel's 2 nextFloat() - 1 from juce::Random with its seed, the pink
    // filter in float and JUCE's own biquad highpass, added to the input; mono and stereo, over
    // blocks of changing size.
    constexpr double rate = 48000.0;
    constexpr float amount = 0.7f, speedFactor = 1.5f;
    const float level = TapeHiss::levelFor (amount, speedFactor);

    for (int channels : { 1, 2 })
    {
        TapeHiss hiss;
        hiss.prepare (rate);
        hiss.seed (41, 42);

        const int n = 6000;
        std::vector<float> left ((size_t) n), right ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            left[(size_t) i] = 0.3f * std::sin (0.01f * (float) i);
            right[(size_t) i] = -0.2f * std::sin (0.013f * (float) i);
        }
        auto expectedLeft = left, expectedRight = right;

        for (int start = 0, block = 1; start < n; start += block, block = block % 500 + 47)
        {
            const int len = std::min (block, n - start);
            hiss.process (left.data() + start, channels > 1 ? right.data() + start : nullptr, len, amount, speedFactor);
        }

        for (int ch = 0; ch < channels; ++ch)
        {
            juce::Random random (ch == 0 ? 41 : 42);
            juce::dsp::IIR::Filter<float> highpass (juce::dsp::IIR::Coefficients<float>::makeHighPass (rate, 400.0f, 0.7f));
            float p[7] {};
            auto& expected = ch == 0 ? expectedLeft : expectedRight;
            for (auto& x : expected)
            {
                const float white = 2.0f * random.nextFloat() - 1.0f;
                p[0] = 0.99886f * p[0] + 0.0555179f * white;
                p[1] = 0.99332f * p[1] + 0.0750759f * white;
                p[2] = 0.96900f * p[2] + 0.1538520f * white;
                p[3] = 0.86650f * p[3] + 0.3104856f * white;
                p[4] = 0.55000f * p[4] + 0.5329522f * white;
                p[5] = -0.7616f * p[5] - 0.0168980f * white;
                const float pink = (p[0] + p[1] + p[2] + p[3] + p[4] + p[5] + p[6] + 0.5362f * white) * 0.11f;
                p[6] = 0.115926f * white;
                x += highpass.processSample (pink) * level;
            }
        }

        EXPECT_EQ (left, expectedLeft) << channels << " channels";
        EXPECT_EQ (right, expectedRight) << channels << " channels";
    }
}
