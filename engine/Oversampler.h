#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace ferrovox
{

/** Four-times oversampling in two half-band stages of polyphase allpass IIR filters: the very
    design and arithmetic of juce::dsp::Oversampling<float> with filterHalfBandPolyphaseIIR,
    maximum quality and no integer latency, sample for sample, including its habit of snapping
    tiny filter states to zero at the end of every block.

    Where JUCE runs each channel's direct and delayed allpass paths one after the other, this
    runs all four chains (left and right, direct and delayed) side by side in one vector, and
    both stages of a direction in one loop, so that their chains overlap.
*/
class Oversampler
{
public:
    static constexpr int factor = 4;

    /** Designs both stages and sizes their buffers for blocks of up to maxBlockSize samples. */
    void prepare (int numChannels, int maxBlockSize);

    /** Clears the buffers and every filter state. */
    void reset() noexcept;

    /** Upsamples one or two channels; the returned block (four times as long) stays valid until
        the next call and is processed in place before processSamplesDown. */
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<float>& input) noexcept;

    /** Downsamples the oversampled block back into `output`. */
    void processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept;

private:
    static constexpr int maxStages = 16;

    /** One 2x stage: allpass coefficients for each direction, a buffer at twice its input rate,
        and per-channel states laid out as JUCE's (direct stages first, then delayed ones). */
    struct Stage
    {
        void design (float transitionUp, float stopbandUp, float transitionDown, float stopbandDown);
        void prepare (int numChannels, int maxInputSize);
        void reset() noexcept;

        struct Path
        {
            std::vector<float> coefficients;
            int directStages = 0, delayedStages = 0;
            std::array<std::vector<float>, 2> state;
        };

        Path upPath, downPath;
        std::array<float, 2> delayDown {};
        juce::AudioBuffer<float> buffer;
    };

    /** Both stages up, then both down, each in one loop over the host-rate block. */
    void upBoth (const float* inL, const float* inR, int numChannels, int numSamples) noexcept;
    void downBoth (float* outL, float* outR, int numChannels, int numSamples) noexcept;

    std::array<Stage, 2> stages;
    int channels = 2;
};

} // namespace ferrovox
