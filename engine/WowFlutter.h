#pragma once

#include <array>
#include <vector>

namespace ferrovox
{

/** Transport speed irregularity: a fractional delay per channel moved by a slow wow oscillator
    (0.7 Hz) and a fast flutter oscillator (9 Hz). Both channels share one write index; the right
    channel's oscillators run 0.15 and 0.23 cycles ahead of the left ones.
*/
class WowFlutter
{
public:
    /** Below this flutter amount the stage is left out altogether. */
    static constexpr float offBelow = 0.001f;

    static constexpr float wowRate = 0.7f;
    static constexpr float flutterRate = 9.0f;
    static constexpr float wowDepthPerUnit = 0.0004f;      // seconds of delay swing at f = 1
    static constexpr float flutterDepthPerUnit = 0.00008f; // seconds of delay swing at f = 1
    static constexpr float minimumDelay = 0.5f;

    /** Per-block delay figures, in samples. */
    struct Depths
    {
        float wow = 0.0f;
        float flutter = 0.0f;
        float centre = 1.0f;
    };

    /** f = flutter x the speed factor; depths in samples at the given rate. */
    static Depths depthsFor (float flutter, float flutterSpeedFactor, double sampleRate) noexcept;

    /** Two delay lines of int (rate) + 100 samples, cleared; phases back to their start. */
    void prepare (double sampleRate);

    /** Delays one block in place; `right` is null for a mono instance (whose right oscillators
        still advance). */
    void process (float* left, float* right, int numSamples, float flutter, float flutterSpeedFactor) noexcept;

    const std::array<float, 4>& getPhases() const noexcept { return lfoPhases; }
    int getWritePosition() const noexcept { return flutterWritePos; }
    const std::vector<float>& getRightBuffer() const noexcept { return flutterBufferR; }

private:
    double sampleRate = 44100.0;
    std::vector<float> flutterBufferL, flutterBufferR;
    int flutterWritePos = 0;

    /** Wow left, flutter left, wow right, flutter right, in cycles. */
    std::array<float, 4> lfoPhases { 0.0f, 0.0f, 0.15f, 0.23f };
};

} // namespace ferrovox
