/*
 * Delays each channel by a fractional, time-varying amount to imitate uneven tape speed. depthsFor
 * turns the flutter amount into delay figures in samples. Per sample, process advances four phase
 * accumulators, adds two sines to a centre delay, clamps the result and reads each channel's line
 * by linear interpolation. prepare must run first: it sizes both lines and resets the shared write
 * index and the phases, which then carry over between blocks.
 */
#include "WowFlutter.h"

#include <cmath>
#include <juce_core/juce_core.h>

namespace ferrovox
{

WowFlutter::Depths WowFlutter::depthsFor (float flutter, float flutterSpeedFactor, double rate) noexcept
{
    const auto sr = (float) rate;
    const float f = flutter * flutterSpeedFactor;
    // At 44100 Hz with f = 1: wow 17.64, flutter 3.528 and centre 22.168 samples, so the deepest
    // swing reaches 22.168 - 21.168 = 1 sample.
    return { wowDepthPerUnit * sr * f, flutterDepthPerUnit * sr * f,
             1.0f + (flutterDepthPerUnit * sr + wowDepthPerUnit * sr) * f };
}

void WowFlutter::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // At 44100 Hz each line holds 44200 samples, about one second plus a margin.
    const auto length = (size_t) ((int) newSampleRate + 100);
    flutterBufferL.assign (length, 0.0f);
    flutterBufferR.assign (length, 0.0f);
    flutterWritePos = 0;
    lfoPhases = { 0.0f, 0.0f, 0.15f, 0.23f };
}

namespace
{
    inline void advance (float& phase, float increment) noexcept
    {
        phase += increment;
        // A single subtraction is enough because each increment is far below one cycle (0.7 /
        // 44100 for wow).
        if (phase > 1.0f)
            phase -= 1.0f;
    }

    /** Writes x at w, then reads the line `delay` samples back with linear interpolation. The
        delay lies in [0.5, length - 2], so each wrap needs at most one subtraction. */
    inline float delayed (float* line, int length, int w, float x, float delay) noexcept
    {
        const int whole = (int) delay;
        const float fraction = delay - (float) whole;
        // With length 100, w 3 and delay 5.25: p0 = 98, p1 = 97, giving 0.75 x line[98] + 0.25 x
        // line[97].
        int p0 = w + length - whole;
        if (p0 >= length)
            p0 -= length;
        const int p1 = p0 == 0 ? length - 1 : p0 - 1;
        line[w] = x;
        return (1.0f - fraction) * line[p0] + fraction * line[p1];
    }
} // namespace

void WowFlutter::process (float* left, float* right, int numSamples, float flutter, float flutterSpeedFactor) noexcept
{
    const int length = (int) flutterBufferL.size();
    // An unprepared instance leaves the samples unchanged.
    if (length == 0)
        return;

    const auto sr = (float) sampleRate;
    const auto depths = depthsFor (flutter, flutterSpeedFactor, sampleRate);
    const float wowIncrement = wowRate / sr;
    const float flutterIncrement = flutterRate / sr;
    const auto maxDelay = (float) (length - 2);
    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    auto delayFor = [&] (float wowPhase, float flutterPhase) {
        const float delay = depths.centre + depths.wow * std::sin (twoPi * wowPhase)
                          + depths.flutter * std::sin (twoPi * flutterPhase);
        // The clamp keeps the delay within [0.5, length - 2], the range delayed relies on.
        return std::max (std::min (delay, maxDelay), minimumDelay);
    };

    int w = flutterWritePos;
    auto& phases = lfoPhases;

    for (int i = 0; i < numSamples; ++i)
    {
        advance (phases[0], wowIncrement);
        advance (phases[1], flutterIncrement);
        advance (phases[2], wowIncrement);
        advance (phases[3], flutterIncrement);

        left[i] = delayed (flutterBufferL.data(), length, w, left[i], delayFor (phases[0], phases[1]));

        // The right phases above advance even for mono, so the two sides keep their offsets.
        if (right != nullptr)
            right[i] = delayed (flutterBufferR.data(), length, w, right[i], delayFor (phases[2], phases[3]));

        if (++w == length)
            w = 0;
    }

    flutterWritePos = w;
}

} // namespace ferrovox
