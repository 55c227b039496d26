#pragma once

#include <array>

namespace ferrovox
{

/** AC coupling of the tape stage at the host rate: a first-order highpass at 5 Hz per channel,
    y = (x - x1) + R y1 with R = exp (-2 pi 5 / rate).

    The magnetic model keeps its remanent magnetisation when the input stops, and bias asymmetry
    adds a constant to everything it shapes; like a playback head, which reads only changes of
    flux, this stage lets neither reach the output (-0.26 dB at 20 Hz, nothing audible above).
*/
class DcBlocker
{
public:
    static constexpr double cornerHz = 5.0;

    /** Computes R for the rate and clears the state of both channels. */
    void prepare (double sampleRate) noexcept;

    void reset() noexcept;

    /** Filters one block in place; `right` is null for a mono instance. */
    void process (float* left, float* right, int numSamples) noexcept;

    float getPole() const noexcept { return pole; }

private:
    struct State
    {
        float x1 = 0.0f;
        float y1 = 0.0f;
    };

    void run (float* samples, int numSamples, State& state) const noexcept;

    float pole = 0.0f;
    std::array<State, 2> states;
};

} // namespace ferrovox
