#pragma once

namespace ferrovox
{

/** Counters level changes of the tape chain by comparing slow averages of the input and
    output levels. The factor glides by a tenth of the way to its target on every block, also
    while switched off, so it returns to unity then and resumes from there.
*/
class AutoGain
{
public:
    static constexpr float minTarget = 0.5f;
    static constexpr float maxTarget = 2.0f;
    static constexpr float smoothing = 0.1f;
    static constexpr float guard = 0.000001f;
    static constexpr double averageSeconds = 0.5;

    void reset() noexcept;

    /** Advances `autoGain` once per block and returns the factor to apply this block. */
    float computeFactor (bool switchedOn) noexcept;

    /** Folds the block's input and output levels into the slow averages. */
    void updateAverages (float inputRms, float outputRms, int numSamples, double sampleRate) noexcept;

    float getGain() const noexcept { return autoGain; }

    float autoGainInputAverage = 0.0f;
    float autoGainOutputAverage = 0.0f;
    float autoGain = 1.0f;
};

} // namespace ferrovox
