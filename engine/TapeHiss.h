#pragma once

#include "IIRFilter.h"

#include <juce_core/juce_core.h>

#include <array>

namespace ferrovox
{

/** Tape noise: pink noise from an independent generator per channel, highpassed at 400 Hz,
    at hiss squared x 0.0015 x the speed factor. Added after every gain, before the limiter.
*/
class TapeHiss
{
public:
    /** Below this hiss amount no hiss is added at all. */
    static constexpr float offBelow = 0.001f;

    static constexpr float levelPerUnit = 0.0015f;

    /** Linear noise level for a block. */
    static float levelFor (float hiss, float hissSpeedFactor) noexcept
    {
        return hiss * hiss * levelPerUnit * hissSpeedFactor;
    }

    TapeHiss();

    /** Clears the pink filters, reseeds both generators randomly, designs the highpass. */
    void prepare (double sampleRate);

    /** Gives the generators fixed seeds, for reproducible renders. */
    void seed (juce::int64 leftSeed, juce::int64 rightSeed) noexcept;

    /** Adds noise to one block; `right` is null for a mono instance, whose right generator then
        stands still. */
    void process (float* left, float* right, int numSamples, float hiss, float hissSpeedFactor) noexcept;

    const std::array<float, 7>& getPinkState (int channel) const noexcept { return channel == 0 ? pinkStateL : pinkStateR; }

private:
    std::array<float, 7> pinkStateL {};
    juce::Random noiseRandomL { 1 };
    std::array<float, 7> pinkStateR {};
    juce::Random noiseRandomR { 1 };
    std::array<IIRFilter, 2> hissHighpass;
};

} // namespace ferrovox
