#include "Oversampler.h"

#include "Float4.h"

namespace ferrovox
{

namespace
{
    using Path = std::vector<float>;

    void snapStatesToZero (std::array<std::vector<float>, 2>& states) noexcept
    {
        for (auto& channel : states)
            for (auto& value : channel)
                juce::dsp::util::snapToZero (value);
    }

    /** Lane layout: left direct, left delayed, right direct, right delayed. */
    struct Lanes
    {
        std::array<Float4, 16> coefficient;
        std::array<Float4, 16> state;
        int stages = 0;
        bool extraDirectStage = false;
        Float4 directLanes = Float4::lessThan (Float4::set (0.0f, 1.0f, 0.0f, 1.0f), Float4::broadcast (0.5f));
    };

    Lanes loadLanes (const std::vector<float>& c, int directStages, int delayedStages,
                     const std::array<std::vector<float>, 2>& state, int numChannels) noexcept
    {
        Lanes lanes;
        lanes.stages = directStages;
        lanes.extraDirectStage = directStages > delayedStages;
        const auto& l = state[0];
        const auto& r = state[numChannels > 1 ? 1 : 0];

        for (int k = 0; k < directStages; ++k)
        {
            const bool hasDelayed = k < delayedStages;
            const float cd = c[(size_t) k];
            const float cy = hasDelayed ? c[(size_t) (directStages + k)] : 0.0f;
            lanes.coefficient[(size_t) k] = Float4::set (cd, cy, cd, cy);
            lanes.state[(size_t) k] = Float4::set (l[(size_t) k], hasDelayed ? l[(size_t) (directStages + k)] : 0.0f,
                                                   r[(size_t) k], hasDelayed ? r[(size_t) (directStages + k)] : 0.0f);
        }
        return lanes;
    }

    void storeLanes (const Lanes& lanes, int directStages, int delayedStages, std::array<std::vector<float>, 2>& state,
                     int numChannels) noexcept
    {
        for (int k = 0; k < directStages; ++k)
        {
            float values[4];
            lanes.state[(size_t) k].store (values);
            for (int ch = 0; ch < numChannels; ++ch)
            {
                state[(size_t) ch][(size_t) k] = values[2 * ch];
                if (k < delayedStages)
                    state[(size_t) ch][(size_t) (directStages + k)] = values[2 * ch + 1];
            }
        }
    }

    /** Both allpass cascades of both channels for one input vector. */
    inline Float4 cascade (Lanes& lanes, Float4 x) noexcept
    {
        const int common = lanes.extraDirectStage ? lanes.stages - 1 : lanes.stages;
        for (int k = 0; k < common; ++k)
        {
            const auto alpha = lanes.coefficient[(size_t) k];
            const auto output = alpha * x + lanes.state[(size_t) k];
            lanes.state[(size_t) k] = x - alpha * output;
            x = output;
        }

        if (lanes.extraDirectStage)
        {
            // The direct path has one stage more: run it on every lane, keep it on the direct ones.
            const int k = lanes.stages - 1;
            const auto alpha = lanes.coefficient[(size_t) k];
            const auto output = alpha * x + lanes.state[(size_t) k];
            lanes.state[(size_t) k] = x - alpha * output;
            x = Float4::select (lanes.directLanes, output, x);
        }
        return x;
    }

    /** Lanes with the number of stages fixed at compile time: the loops unroll and the states
        stay in registers. The same operations in the same order as `cascade` on Lanes. */
    template <int numStages, bool extraDirectStage>
    struct FixedLanes
    {
        static bool fits (const Lanes& lanes) noexcept
        {
            return lanes.stages == numStages && lanes.extraDirectStage == extraDirectStage;
        }

        explicit FixedLanes (const Lanes& lanes) noexcept : directLanes (lanes.directLanes)
        {
            for (int k = 0; k < numStages; ++k)
            {
                coefficient[k] = lanes.coefficient[(size_t) k];
                state[k] = lanes.state[(size_t) k];
            }
        }

        void storeTo (Lanes& lanes) const noexcept
        {
            for (int k = 0; k < numStages; ++k)
                lanes.state[(size_t) k] = state[k];
        }

        Float4 coefficient[(size_t) numStages];
        Float4 state[(size_t) numStages];
        Float4 directLanes;
    };

    template <int numStages, bool extraDirectStage>
    FERROVOX_ALWAYS_INLINE Float4 cascade (FixedLanes<numStages, extraDirectStage>& lanes, Float4 x) noexcept
    {
        constexpr int common = extraDirectStage ? numStages - 1 : numStages;
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC unroll 16
#endif
        for (int k = 0; k < common; ++k)
        {
            const auto alpha = lanes.coefficient[k];
            const auto output = alpha * x + lanes.state[k];
            lanes.state[k] = x - alpha * output;
            x = output;
        }

        if constexpr (extraDirectStage)
        {
            constexpr int k = numStages - 1;
            const auto alpha = lanes.coefficient[k];
            const auto output = alpha * x + lanes.state[k];
            lanes.state[k] = x - alpha * output;
            x = Float4::select (lanes.directLanes, output, x);
        }
        return x;
    }

    template <typename First, typename Second>
    void upLoop (First& first, Second& second, const float* inL, const float* inR, float* outL, float* outR,
                 int numChannels, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // The first stage gives (L 2i, L 2i + 1, R 2i, R 2i + 1).
            const auto middle = cascade (first, Float4::set (inL[i], inL[i], inR[i], inR[i]));
            const auto a = cascade (second, Float4::shuffle<0, 0, 2, 2> (middle, middle));
            const auto b = cascade (second, Float4::shuffle<1, 1, 3, 3> (middle, middle));

            Float4::shuffle<0, 1, 0, 1> (a, b).store (outL + 4 * i);
            if (numChannels > 1)
                Float4::shuffle<2, 3, 2, 3> (a, b).store (outR + 4 * i);
        }
    }

    /** `delays` and `delaysFirst`: each stage's delayed outputs waiting for their next direct
        output, in lanes 1 and 3. */
    template <typename First, typename Second>
    void downLoop (First& first, Second& second, const float* inL, const float* inR, float* outL, float* outR,
                   Float4& delays, Float4& delaysFirst, int numChannels, int numSamples) noexcept
    {
        const auto half = Float4::broadcast (0.5f);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto l = Float4::load (inL + 4 * i);
            const auto r = Float4::load (inR + 4 * i);
            const auto a = cascade (second, Float4::shuffle<0, 1, 0, 1> (l, r)); // samples 4i, 4i + 1
            const auto b = cascade (second, Float4::shuffle<2, 3, 2, 3> (l, r)); // samples 4i + 2, 4i + 3

            // The middle rate's samples 2i and 2i + 1 of each channel: (delay + direct) x 0.5.
            const auto previous = Float4::shuffle<1, 3, 1, 3> (delays, a); // dL, dR, aL, aR
            const auto direct = Float4::shuffle<0, 2, 0, 2> (a, b);        // aL, aR, bL, bR
            const auto middle = (Float4::shuffle<0, 2, 1, 3> (previous, previous) + Float4::shuffle<0, 2, 1, 3> (direct, direct))
                              * half;
            delays = b;

            const auto c = cascade (first, middle);
            const auto out = (Float4::shuffle<1, 1, 3, 3> (delaysFirst, delaysFirst) + Float4::shuffle<0, 0, 2, 2> (c, c)) * half;
            delaysFirst = c;

            float values[4];
            out.store (values);
            outL[i] = values[0];
            if (numChannels > 1)
                outR[i] = values[2];
        }
    }

    /** Runs `loop` with the stage counts fixed at compile time when they are the ones the design
        gives (first, second), else with the general lanes. */
    template <int firstStages, bool firstExtra, int secondStages, bool secondExtra, typename Loop>
    void withFixedLanes (Lanes& first, Lanes& second, Loop&& loop) noexcept
    {
        using A = FixedLanes<firstStages, firstExtra>;
        using B = FixedLanes<secondStages, secondExtra>;
        if (A::fits (first) && B::fits (second))
        {
            A a (first);
            B b (second);
            loop (a, b);
            a.storeTo (first);
            b.storeTo (second);
        }
        else
        {
            loop (first, second);
        }
    }
} // namespace

void Oversampler::Stage::design (float transitionUp, float stopbandUp, float transitionDown, float stopbandDown)
{
    auto extract = [] (float transition, float stopband, Path& path) {
        auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transition, stopband);
        path.coefficients.clear();
        for (int i = 0; i < structure.directPath.size(); ++i)
            path.coefficients.push_back (structure.directPath.getObjectPointer (i)->coefficients[0]);
        for (int i = 1; i < structure.delayedPath.size(); ++i)
            path.coefficients.push_back (structure.delayedPath.getObjectPointer (i)->coefficients[0]);

        const int numStages = (int) path.coefficients.size();
        path.delayedStages = numStages / 2;
        path.directStages = numStages - path.delayedStages;
        jassert (path.directStages <= maxStages);
    };

    extract (transitionUp, stopbandUp, upPath);
    extract (transitionDown, stopbandDown, downPath);
}

void Oversampler::Stage::prepare (int numChannels, int maxInputSize)
{
    buffer.setSize (numChannels, maxInputSize * 2);
    for (auto* path : { &upPath, &downPath })
        for (auto& state : path->state)
            state.assign (path->coefficients.size(), 0.0f);
    reset();
}

void Oversampler::Stage::reset() noexcept
{
    buffer.clear();
    for (auto* path : { &upPath, &downPath })
        for (auto& state : path->state)
            std::fill (state.begin(), state.end(), 0.0f);
    delayDown = {};
}

namespace
{
    /** A path's coefficients and states in lanes, for the loops below. */
    template <typename Path>
    Lanes lanesOf (const Path& path, int numChannels) noexcept
    {
        return loadLanes (path.coefficients, path.directStages, path.delayedStages, path.state, numChannels);
    }

    /** Stores a path's states back after a block and snaps the tiny ones to zero. */
    template <typename Path>
    void finishPath (Path& path, const Lanes& lanes, int numChannels) noexcept
    {
        storeLanes (lanes, path.directStages, path.delayedStages, path.state, numChannels);
        snapStatesToZero (path.state);
    }
} // namespace

// Both stages run in one loop: the first stage's chains for the next input sample overlap the
// second stage's for this one. Every filter sees the same values in the same order as when the
// stages run one after the other, and each stage's states are stored and snapped at the end of
// the block as before (a snap only ever affects the next block).

void Oversampler::upBoth (const float* inL, const float* inR, int numChannels, int numSamples) noexcept
{
    auto& first = stages[0];
    auto& second = stages[1];
    auto lanes0 = lanesOf (first.upPath, numChannels);
    auto lanes1 = lanesOf (second.upPath, numChannels);
    float* outL = second.buffer.getWritePointer (0);
    float* outR = second.buffer.getWritePointer (numChannels > 1 ? 1 : 0);

    // The design gives seven coefficients for the first stage and five for the second.
    withFixedLanes<4, true, 3, true> (lanes0, lanes1, [&] (auto& first0, auto& second1) {
        upLoop (first0, second1, inL, inR, outL, outR, numChannels, numSamples);
    });

    finishPath (first.upPath, lanes0, numChannels);
    finishPath (second.upPath, lanes1, numChannels);
}

void Oversampler::downBoth (float* outL, float* outR, int numChannels, int numSamples) noexcept
{
    auto& first = stages[0];
    auto& second = stages[1];
    auto lanes0 = lanesOf (first.downPath, numChannels);
    auto lanes1 = lanesOf (second.downPath, numChannels);
    const float* inL = second.buffer.getReadPointer (0);
    const float* inR = second.buffer.getReadPointer (numChannels > 1 ? 1 : 0);

    // The second stage's delayed outputs waiting for their next direct output, in lanes 1 and 3.
    auto delays = Float4::set (0.0f, second.delayDown[0], 0.0f, second.delayDown[1]);
    auto delaysFirst = Float4::set (0.0f, first.delayDown[0], 0.0f, first.delayDown[1]);

    // The design gives six coefficients for the first stage and four for the second.
    withFixedLanes<3, false, 2, false> (lanes0, lanes1, [&] (auto& first0, auto& second1) {
        downLoop (first0, second1, inL, inR, outL, outR, delays, delaysFirst, numChannels, numSamples);
    });

    float values[4];
    delays.store (values);
    second.delayDown[0] = values[1];
    if (numChannels > 1)
        second.delayDown[1] = values[3];
    delaysFirst.store (values);
    first.delayDown[0] = values[1];
    if (numChannels > 1)
        first.delayDown[1] = values[3];

    finishPath (second.downPath, lanes1, numChannels);
    finishPath (first.downPath, lanes0, numChannels);
}

void Oversampler::prepare (int numChannels, int maxBlockSize)
{
    channels = juce::jlimit (1, 2, numChannels);

    // Maximum quality: the first stage steeper, each stage 10 dB more stop-band attenuation.
    for (int n = 0; n < 2; ++n)
    {
        const float widthScale = n == 0 ? 0.5f : 1.0f;
        stages[(size_t) n].design (0.10f * widthScale, -90.0f + 10.0f * (float) n, 0.12f * widthScale,
                                   -75.0f + 10.0f * (float) n);
    }

    stages[0].prepare (channels, maxBlockSize);
    stages[1].prepare (channels, maxBlockSize * 2);
}

void Oversampler::reset() noexcept
{
    for (auto& stage : stages)
        stage.reset();
}

juce::dsp::AudioBlock<float> Oversampler::processSamplesUp (const juce::dsp::AudioBlock<float>& input) noexcept
{
    const int numChannels = juce::jmin ((int) input.getNumChannels(), channels);
    const int numSamples = (int) input.getNumSamples();

    upBoth (input.getChannelPointer (0), input.getChannelPointer (numChannels > 1 ? 1 : 0), numChannels, numSamples);

    return juce::dsp::AudioBlock<float> (stages[1].buffer)
        .getSubsetChannelBlock (0, (size_t) numChannels)
        .getSubBlock (0, (size_t) numSamples * factor);
}

void Oversampler::processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    const int numChannels = juce::jmin ((int) output.getNumChannels(), channels);
    const int numSamples = (int) output.getNumSamples();

    downBoth (output.getChannelPointer (0), output.getChannelPointer (numChannels > 1 ? 1 : 0), numChannels, numSamples);
}

} // namespace ferrovox
