#pragma once

#include "IIRFilter.h"
#include "MagneticModel.h"
#include "TapeParameters.h"
#include "WideLanes.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace ferrovox
{

/** The recording stage, run on the four-times oversampled block: high-frequency pre-emphasis,
    the magnetic model (mid and side for stereo, the side with a 1.2 times wider loop) and the
    matching de-emphasis. Below drive 0.01 it leaves the samples alone and forgets its memory.
*/
class TapeSaturation
{
public:
    /** Values for one block. */
    struct Settings
    {
        float drive = 0.0f;
        float bias = 0.0f;
        int tapeType = 0;
        float driveSpeedFactor = 1.0f;
    };

    static constexpr float bypassBelowDrive = 0.01f;

    /** The output's make-up gain per unit of drive while the tape is engaged: 1 + 0.4 x drive. */
    static constexpr float makeupPerDrive = 0.4f;

    /** The emphasis shelves' Q. */
    static constexpr float emphasisQ = 0.707f;
    static constexpr float sideWidthFactor = 1.2f;

    /** Gives the emphasis filters a flat design, sizes the work buffers for oversampled blocks
        of up to maxBlockSize samples and clears all state. */
    void prepare (double oversampledRate, int maxBlockSize);

    /** Zeroes the emphasis filters and the magnetic memory. */
    void reset() noexcept;

    /** Designs the emphasis pair for a tape type: a high shelf of warmth x amount x drive dB up
        before the model and the same down after it. Filter states are kept. */
    void designEmphasis (const TapeTypeParams& tape, float warmth, float drive);

    /** Processes one or two channels of the oversampled block in place. */
    void process (juce::dsp::AudioBlock<float>& block, const Settings& settings) noexcept;

    /** The model's constants for a block (exposed for tests and benchmarks). */
    static MagneticConstants constantsFor (const Settings& settings) noexcept;

    const std::array<float, 4>& getHysteresisState() const noexcept { return hysteresisState; }

    /** Whether the memoryless half runs on eight-lane vectors; `prepare` turns it on where the
        processor has them. Both give the same samples; tests switch it off to compare. */
    void setWideLanes (bool useWideLanes) noexcept { wideLanes = useWideLanes && wide::available(); }
    bool usesWideLanes() const noexcept { return wideLanes; }

private:
    void bypass (int numChannels) noexcept;
    void drive (const float* x, int numSamples, const MagneticConstants& c, float* y, float* field,
                float* anhysteretic) const noexcept;
    void processMono (float* samples, int numSamples, const MagneticConstants& c) noexcept;
    void processStereo (float* left, float* right, int numSamples, const MagneticConstants& mid,
                        const MagneticConstants& side) noexcept;

    double oversampledRate = 176400.0;
    bool wideLanes = false;
    std::array<IIRFilter, 2> preEmphasis, deEmphasis;

    /** Mid magnetisation, mid field, side magnetisation, side field. */
    std::array<float, 4> hysteresisState {};

    /** Per block: the memoryless half of the model for mid and side (pre-distorted input, field,
        anhysteretic value), computed ahead of the serial memory loop. */
    std::array<std::vector<float>, 6> work;
};

} // namespace ferrovox
