#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace ferrovox
{

/** A first- or second-order IIR filter in transposed direct form II with the arithmetic of
    juce::dsp::IIR::Filter::processSample, operation for operation, so it gives the very same
    samples; but its coefficients are designed in place (no allocation on the audio thread), its
    loops inline, and it never snaps its state to zero behind the caller's back.

    Designs take JUCE's raw coefficient arrays (juce::dsp::IIR::ArrayCoefficients) and normalise
    them exactly as juce::dsp::IIR::Coefficients does.
*/
class IIRFilter
{
public:
    using Design = juce::dsp::IIR::ArrayCoefficients<float>;

    /** b0, b1, a0, a1 (order 1) */
    void setCoefficients (const std::array<float, 4>& raw) noexcept { assign (raw.data(), 1); }

    /** b0, b1, b2, a0, a1, a2 (order 2) */
    void setCoefficients (const std::array<float, 6>& raw) noexcept { assign (raw.data(), 2); }

    /** Zeroes the state; the design stays. */
    void reset() noexcept { state = {}; }

    int getOrder() const noexcept { return order; }

    /** Normalised coefficients: b0, b1[, b2], a1[, a2]. */
    const std::array<float, 5>& getCoefficients() const noexcept { return c; }

    float processSample (float x) noexcept
    {
        if (order == 2)
        {
            const float y = (c[0] * x) + state[0];
            state[0] = (c[1] * x) - (c[3] * y) + state[1];
            state[1] = (c[2] * x) - (c[4] * y);
            return y;
        }

        const float y = (c[0] * x) + state[0];
        state[0] = (c[1] * x) - (c[2] * y);
        return y;
    }

    /** Filters a run of samples in place. */
    void process (float* samples, int numSamples) noexcept
    {
        if (order == 2)
        {
            const float b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];
            float s0 = state[0], s1 = state[1];
            for (int i = 0; i < numSamples; ++i)
            {
                const float x = samples[i];
                const float y = (b0 * x) + s0;
                s0 = (b1 * x) - (a1 * y) + s1;
                s1 = (b2 * x) - (a2 * y);
                samples[i] = y;
            }
            state = { s0, s1 };
            return;
        }

        const float b0 = c[0], b1 = c[1], a1 = c[2];
        float s0 = state[0];
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = samples[i];
            const float y = (b0 * x) + s0;
            s0 = (b1 * x) - (a1 * y);
            samples[i] = y;
        }
        state[0] = s0;
    }

private:
    void assign (const float* raw, int newOrder) noexcept
    {
        // As juce::dsp::IIR::Coefficients: every value but a0 times 1 / a0.
        const int count = 2 * (newOrder + 1);
        const int a0Index = count / 2;
        const float a0 = raw[a0Index];
        const float a0Inv = a0 != 0.0f ? 1.0f / raw[a0Index] : 0.0f;

        int out = 0;
        for (int i = 0; i < count; ++i)
            if (i != a0Index)
                c[(size_t) out++] = raw[i] * a0Inv;

        // A change of order starts from silence, as JUCE's filter does.
        if (newOrder != order)
            reset();
        order = newOrder;
    }

    std::array<float, 5> c { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    std::array<float, 2> state {};
    int order = 1;
};

} // namespace ferrovox
