#pragma once

#include <vector>

namespace ferrovox
{

/** Peak limiter with a fixed 2 ms look-ahead and a ceiling of 0.95.

    Whatever the attack lets through (an input far above the ceiling rises faster than the gain
    can fall within the look-ahead) is clipped at the ceiling as the sample leaves, so no output
    sample exceeds it; samples within the ceiling are never touched by that clip.

    Both channels share one gain so the stereo image stays put. The signal comes out delayed by
    N - 1 samples while the gain already reacts to the N - 1 newer ones; the processor reports
    N as its latency.

    The peak of the window is kept as a sliding maximum (a deque of decreasing values over
    preallocated storage), so the cost per sample does not depend on N. While the gain rests at
    1 (or just below it, where the recovery stops) and nothing reaches above the ceiling, a block
    only passes through the delay line (the gain computation gives the gain back unchanged there)
    and the sliding maximum is refilled only when a block next needs it.
*/
class LookAheadLimiter
{
public:
    static constexpr float ceiling = 0.95f;
    static constexpr double lookaheadSeconds = 0.002;
    static constexpr float attackSeconds = 0.0001f;
    static constexpr float releaseSeconds = 0.05f;

    /** Sizes the delay lines for the host rate: N = int (rate x 0.002). */
    void prepare (double newSampleRate);

    /** Clears the delay lines and returns the gain to unity; the length stays. */
    void reset() noexcept;

    /** Limits one block in place; with one channel `right` is null and the left stands in. */
    void process (float* left, float* right, int numSamples) noexcept;

    int getLatencySamples() const noexcept { return lookaheadSamples; }
    float getGain() const noexcept { return gain; }

private:
    /** The largest |sample| of either channel among the last N written, `peak` included. */
    float slideWindow (float peak) noexcept;

    /** True when neither the window nor the block holds a level above the ceiling and the gain
        is where the release step leaves it unchanged: then every sample keeps the gain. */
    bool blockHoldsTheGain (const float* left, const float* right, int numSamples) const noexcept;

    /** The block at its constant gain: the samples only pass through the delay line. */
    void passThrough (float* left, float* right, int numSamples) noexcept;

    /** Refills the sliding maximum from the delay lines, as the per-sample updates would have
        left it. */
    void rebuildWindow() noexcept;

    int lookaheadSamples = 88;
    double sampleRate = 44100.0;
    int writePos = 0;
    float gain = 1.0f;
    std::vector<float> bufferL, bufferR;

    float attackCoefficient = 0.0f, releaseCoefficient = 0.0f;

    // Sliding maximum: candidate peaks in decreasing order with the sample count at which they
    // leave the window, in a ring of N slots.
    struct Candidate
    {
        float value;
        long long expires;
    };
    std::vector<Candidate> candidates;
    int front = 0, size = 0;
    long long sampleCount = 0;

    /** Set by blocks that passed at constant gain: the deque is out of date (every level in the
        window is at or below the ceiling) and is refilled before the next per-sample block. */
    bool windowStale = false;
};

} // namespace ferrovox
