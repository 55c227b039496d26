#pragma once

#include "Float4.h"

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

    /** A second-order filter's coefficients and state held in locals, for loops that interleave
        the filter with other work sample by sample; `commit` writes the state back. Same
        arithmetic as processSample. */
    class Stepper
    {
    public:
        explicit Stepper (IIRFilter& f) noexcept
            : filter (f), b0 (f.c[0]), b1 (f.c[1]), b2 (f.c[2]), a1 (f.c[3]), a2 (f.c[4]), s0 (f.state[0]), s1 (f.state[1])
        {
            jassert (f.order == 2);
        }

        float next (float x) noexcept
        {
            const float y = (b0 * x) + s0;
            s0 = (b1 * x) - (a1 * y) + s1;
            s1 = (b2 * x) - (a2 * y);
            return y;
        }

        void commit() noexcept { filter.state = { s0, s1 }; }

    private:
        IIRFilter& filter;
        const float b0, b1, b2, a1, a2;
        float s0, s1;
    };

    /** Two second-order filters stepped side by side in lanes 0 and 1 of a Float4 (lanes 2 and 3
        repeat them and are ignored): lane for lane the arithmetic of Stepper. */
    class PairStepper
    {
    public:
        PairStepper (IIRFilter& first, IIRFilter& second) noexcept
            : a (first), b (second),
              b0 (lanes (first.c[0], second.c[0])), b1 (lanes (first.c[1], second.c[1])), b2 (lanes (first.c[2], second.c[2])),
              a1 (lanes (first.c[3], second.c[3])), a2 (lanes (first.c[4], second.c[4])),
              s0 (lanes (first.state[0], second.state[0])), s1 (lanes (first.state[1], second.state[1]))
        {
            jassert (first.order == 2 && second.order == 2);
        }

        Float4 next (Float4 x) noexcept
        {
            const auto y = (b0 * x) + s0;
            s0 = (b1 * x) - (a1 * y) + s1;
            s1 = (b2 * x) - (a2 * y);
            return y;
        }

        void commit() noexcept
        {
            float v0[4], v1[4];
            s0.store (v0);
            s1.store (v1);
            a.state = { v0[0], v1[0] };
            b.state = { v0[1], v1[1] };
        }

    private:
        static Float4 lanes (float first, float second) noexcept { return Float4::set (first, second, first, second); }

        IIRFilter& a;
        IIRFilter& b;
        const Float4 b0, b1, b2, a1, a2;
        Float4 s0, s1;
    };

    /** Runs two filters of the same order over two channels in one loop: the same arithmetic per
        filter as `process`, with the two independent chains side by side. */
    static void processPair (IIRFilter& a, IIRFilter& b, float* x, float* y, int numSamples) noexcept
    {
        if (a.order != 2 || b.order != 2)
        {
            a.process (x, numSamples);
            b.process (y, numSamples);
            return;
        }

        const float a0 = a.c[0], a1 = a.c[1], a2 = a.c[2], a3 = a.c[3], a4 = a.c[4];
        const float b0 = b.c[0], b1 = b.c[1], b2 = b.c[2], b3 = b.c[3], b4 = b.c[4];
        float as0 = a.state[0], as1 = a.state[1], bs0 = b.state[0], bs1 = b.state[1];

        for (int i = 0; i < numSamples; ++i)
        {
            const float xa = x[i];
            const float xb = y[i];
            const float ya = (a0 * xa) + as0;
            const float yb = (b0 * xb) + bs0;
            as0 = (a1 * xa) - (a3 * ya) + as1;
            bs0 = (b1 * xb) - (b3 * yb) + bs1;
            as1 = (a2 * xa) - (a4 * ya);
            bs1 = (b2 * xb) - (b4 * yb);
            x[i] = ya;
            y[i] = yb;
        }

        a.state = { as0, as1 };
        b.state = { bs0, bs1 };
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
