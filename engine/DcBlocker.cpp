/*
 * Removes the constant part of one or two channels with the one-pole highpass described in the
 * header. prepare sets the pole from the rate, and process carries each channel's previous input
 * and output across blocks, so successive calls filter one continuous signal.
 */
#include "DcBlocker.h"

#include <cmath>

namespace ferrovox
{

void DcBlocker::prepare (double sampleRate) noexcept
{
    constexpr double twoPi = 6.283185307179586476925286766559;
    // Example: at 48000 Hz, R = exp (-31.416 / 48000) ≈ 0.99935.
    pole = (float) std::exp (-twoPi * cornerHz / sampleRate);
    reset();
}

void DcBlocker::reset() noexcept
{
    states = {};
}

void DcBlocker::process (float* left, float* right, int numSamples) noexcept
{
    if (right == nullptr)
    {
        run (left, numSamples, states[0]);
        return;
    }

    // Both channels in one loop: two independent chains side by side, each with the arithmetic
    // of `run`.
    const float r = pole;
    float xl = states[0].x1, yl = states[0].y1;
    float xr = states[1].x1, yr = states[1].y1;

    for (int i = 0; i < numSamples; ++i)
    {
        const float l = left[i];
        const float rt = right[i];
        yl = (l - xl) + r * yl;
        yr = (rt - xr) + r * yr;
        left[i] = yl;
        right[i] = yr;
        xl = l;
        xr = rt;
    }

    states[0] = { xl, yl };
    states[1] = { xr, yr };
}

void DcBlocker::run (float* samples, int numSamples, State& state) const noexcept
{
    float x1 = state.x1;
    float y1 = state.y1;

    for (int i = 0; i < numSamples; ++i)
    {
        const float x = samples[i];
        // With a constant input, x - x1 is zero, so y shrinks by a factor of R each sample and the
        // offset fades away.
        const float y = (x - x1) + pole * y1;
        samples[i] = y;
        x1 = x;
        y1 = y;
    }

    state.x1 = x1;
    state.y1 = y1;
}

} // namespace ferrovox
