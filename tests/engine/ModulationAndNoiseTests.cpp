#include "engine/TapeHiss.h"
#include "engine/WowFlutter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

using namespace ferrovox;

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

TEST (WowFlutter, DelaysByTheCentreAndModulates)
{
    // A click comes out near the centre delay, spread over two neighbouring samples.
    WowFlutter stage;
    stage.prepare (44100.0);
    std::vector<float> signal (4096, 0.0f);
    signal[1000] = 1.0f;
    stage.process (signal.data(), nullptr, (int) signal.size(), 1.0f, 1.0f);

    const auto depths = WowFlutter::depthsFor (1.0f, 1.0f, 44100.0);
    const auto peak = std::max_element (signal.begin(), signal.end()) - signal.begin();
    EXPECT_NEAR ((double) peak - 1000.0, depths.centre, depths.wow + depths.flutter + 1.0);
    EXPECT_NEAR (std::accumulate (signal.begin(), signal.end(), 0.0f), 1.0f, 0.01f);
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

double rmsOf (const std::vector<float>& v)
{
    double sum = 0.0;
    for (float x : v)
        sum += (double) x * x;
    return std::sqrt (sum / (double) v.size());
}
} // namespace

TEST (TapeHiss, LevelLaw)
{
    EXPECT_FLOAT_EQ (TapeHiss::levelFor (0.05f, 1.0f), 0.05f * 0.05f * 0.0015f);
    EXPECT_FLOAT_EQ (TapeHiss::levelFor (1.0f, 1.5f), 0.0015f * 1.5f);
    EXPECT_FLOAT_EQ (TapeHiss::levelFor (1.0f, 0.4f), 0.0015f * 0.4f);
    EXPECT_FLOAT_EQ (TapeHiss::levelFor (0.01f, 1.0f), 0.01f * 0.01f * 0.0015f);

    // The same noise at two speeds differs by exactly the level ratio.
    TapeHiss slow, fast;
    for (auto* h : { &slow, &fast })
    {
        h->prepare (44100.0);
        h->seed (11, 12);
    }
    const auto a = hissFrom (slow, 44100, 1.0f, 1.5f, nullptr);
    const auto b = hissFrom (fast, 44100, 1.0f, 0.4f, nullptr);
    EXPECT_NEAR (rmsOf (a) / rmsOf (b), 1.5 / 0.4, 1.0e-4);
    EXPECT_GT (rmsOf (a), 0.0002);
    EXPECT_LT (rmsOf (a), 0.0025);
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
