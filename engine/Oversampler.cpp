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

void Oversampler::Stage::up (const float* const* input, int numChannels, int numSamples) noexcept
{
    auto lanes = loadLanes (upPath.coefficients, upPath.directStages, upPath.delayedStages, upPath.state, numChannels);
    const float* inL = input[0];
    const float* inR = input[numChannels > 1 ? 1 : 0];
    float* outL = buffer.getWritePointer (0);
    float* outR = buffer.getWritePointer (numChannels > 1 ? 1 : 0);
    float values[4];

    for (int i = 0; i < numSamples; ++i)
    {
        cascade (lanes, Float4::set (inL[i], inL[i], inR[i], inR[i])).store (values);
        outL[2 * i] = values[0];
        outL[2 * i + 1] = values[1];
        if (numChannels > 1)
        {
            outR[2 * i] = values[2];
            outR[2 * i + 1] = values[3];
        }
    }

    storeLanes (lanes, upPath.directStages, upPath.delayedStages, upPath.state, numChannels);
    snapStatesToZero (upPath.state);
}

void Oversampler::Stage::down (float* const* output, int numChannels, int numSamples) noexcept
{
    auto lanes = loadLanes (downPath.coefficients, downPath.directStages, downPath.delayedStages, downPath.state,
                            numChannels);
    const float* inL = buffer.getReadPointer (0);
    const float* inR = buffer.getReadPointer (numChannels > 1 ? 1 : 0);
    float* outL = output[0];
    float* outR = output[numChannels > 1 ? 1 : 0];
    float delayL = delayDown[0], delayR = delayDown[1];
    float values[4];

    for (int i = 0; i < numSamples; ++i)
    {
        cascade (lanes, Float4::set (inL[2 * i], inL[2 * i + 1], inR[2 * i], inR[2 * i + 1])).store (values);
        outL[i] = (delayL + values[0]) * 0.5f;
        delayL = values[1];
        if (numChannels > 1)
        {
            outR[i] = (delayR + values[2]) * 0.5f;
            delayR = values[3];
        }
    }

    delayDown[0] = delayL;
    if (numChannels > 1)
        delayDown[1] = delayR;

    storeLanes (lanes, downPath.directStages, downPath.delayedStages, downPath.state, numChannels);
    snapStatesToZero (downPath.state);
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

    const float* in[2] = { input.getChannelPointer (0), input.getChannelPointer (numChannels > 1 ? 1 : 0) };
    stages[0].up (in, numChannels, numSamples);

    const float* middle[2] = { stages[0].buffer.getReadPointer (0),
                               stages[0].buffer.getReadPointer (numChannels > 1 ? 1 : 0) };
    stages[1].up (middle, numChannels, numSamples * 2);

    return juce::dsp::AudioBlock<float> (stages[1].buffer)
        .getSubsetChannelBlock (0, (size_t) numChannels)
        .getSubBlock (0, (size_t) numSamples * factor);
}

void Oversampler::processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    const int numChannels = juce::jmin ((int) output.getNumChannels(), channels);
    const int numSamples = (int) output.getNumSamples();

    float* middle[2] = { stages[0].buffer.getWritePointer (0), stages[0].buffer.getWritePointer (numChannels > 1 ? 1 : 0) };
    stages[1].down (middle, numChannels, numSamples * 2);

    float* out[2] = { output.getChannelPointer (0), output.getChannelPointer (numChannels > 1 ? 1 : 0) };
    stages[0].down (out, numChannels, numSamples);
}

} // namespace ferrovox
