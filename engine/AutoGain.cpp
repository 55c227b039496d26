/*
 * Keeps slow exponential averages of the input and output levels and turns their ratio into a gain
 * that glides toward its target a tenth of the way per call.
 */
#include "AutoGain.h"

#include <algorithm>
#include <cmath>

namespace ferrovox
{

void AutoGain::reset() noexcept
{
    autoGainInputAverage = 0.0f;
    autoGainOutputAverage = 0.0f;
    autoGain = 1.0f;
}

float AutoGain::computeFactor (bool switchedOn) noexcept
{
    float target = 1.0f;

    // With a near-silent output the target stays 1. For example, an input average of 0.2 over an
    // output average of 0.1 gives about 2.0, within the 0.5–2 clamp.
    if (switchedOn && autoGainOutputAverage > guard)
        target = std::clamp (autoGainInputAverage / (autoGainOutputAverage + guard), minTarget, maxTarget);

    autoGain = autoGain + (target - autoGain) * smoothing;
    return switchedOn ? autoGain : 1.0f;
}

void AutoGain::updateAverages (float inputRms, float outputRms, int numSamples, double sampleRate) noexcept
{
    // Per-block decay for a 0.5 s time constant, independent of block size. For example, 512
    // samples at 48 kHz give c ≈ 0.979.
    const auto c = (float) std::exp (-numSamples / (averageSeconds * sampleRate));
    autoGainInputAverage = c * autoGainInputAverage + (1.0f - c) * inputRms;
    autoGainOutputAverage = c * autoGainOutputAverage + (1.0f - c) * outputRms;
}

} // namespace ferrovox
