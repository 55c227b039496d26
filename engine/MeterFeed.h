#pragma once

#include "MagnitudeTransform.h"

#include <array>
#include <atomic>
#include <cstddef>

namespace ferrovox
{

/** Everything the editor's instruments show, published from the audio thread.

    The audio thread is the only writer and never waits. Single values and positions are
    sequentially consistent atomics; ring and spectrum elements are relaxed atomic floats, so a
    reader on another thread may see a mix of old and new samples but never a torn value.
    A reader takes a position first, then reads the ring from it: the newest sample of the
    1024-sample rings is at scopeWritePos - 1, of the 2048-sample rings at xyWritePos - 1.
*/
class MeterFeed
{
    static_assert (std::atomic<float>::is_always_lock_free && std::atomic<int>::is_always_lock_free
                       && std::atomic<bool>::is_always_lock_free,
                   "the audio thread publishes through atomics and must never take a lock to do so");

public:
    static constexpr int scopeSize = 1024;
    static constexpr int xySize = 2048;
    static constexpr int fftOrder = MagnitudeTransform::order;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int spectrumSize = fftSize / 2;

    template <std::size_t size>
    using Ring = std::array<std::atomic<float>, size>;

    MeterFeed();

    /** Zeroes the two levels (rings, positions and the spectrum keep their contents). */
    void resetLevels() noexcept;

    /** Publishes the input level and writes the input mono mix into scopeInput. With one
        channel `right` is null and the left stands in. Returns the published level. */
    float writeInput (const float* left, const float* right, int numSamples) noexcept;

    /** Writes the final output into scopeOutput (at the positions of the block's input), the
        XY rings and the spectrum collection; publishes correlation and the output level, which
        it returns. */
    float writeOutput (const float* left, const float* right, int numSamples) noexcept;

    /** Block level: mean of the two channels' RMS, the left counted twice for mono. */
    static float blockLevel (const float* left, const float* right, int numSamples) noexcept;

    std::atomic<float> inputLevel { 0.0f };
    std::atomic<float> outputLevel { 0.0f };
    Ring<xySize> xyBufferL {}, xyBufferR {};
    std::atomic<int> xyWritePos { 0 };
    Ring<scopeSize> scopeInput {}, scopeOutput {};
    std::atomic<int> scopeWritePos { 0 };
    std::atomic<float> correlation { 1.0f };
    Ring<spectrumSize> spectrum {};
    std::atomic<bool> spectrumReady { false };

private:
    void runSpectrumFrame() noexcept;

    MagnitudeTransform fft;
    std::array<float, fftSize> window {};
    std::array<float, fftSize * 2> fftData {};
    int fftFifoIndex = 0;
};

} // namespace ferrovox
