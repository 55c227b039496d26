#include "TapeSaturation.h"

namespace ferrovox
{

void TapeSaturation::prepare (double newOversampledRate, int maxBlockSize)
{
    oversampledRate = newOversampledRate;
    wideLanes = wide::available();
    for (auto& buffer : work)
        buffer.assign ((size_t) std::max (maxBlockSize, 1), 0.0f);

    // Flat until the first block designs the real emphasis.
    const auto flat = IIRFilter::Design::makeHighShelf (oversampledRate, 3000.0f, 0.707f, 1.0f);
    for (auto* filters : { &preEmphasis, &deEmphasis })
        for (auto& filter : *filters)
            filter.setCoefficients (flat);

    reset();
}

void TapeSaturation::reset() noexcept
{
    for (auto* filters : { &preEmphasis, &deEmphasis })
        for (auto& filter : *filters)
            filter.reset();

    hysteresisState.fill (0.0f);
}

void TapeSaturation::designEmphasis (const TapeTypeParams& tape, float warmth, float drive)
{
    const float emphasisDb = warmth * tape.emphasisAmount * drive;
    const float boost = juce::Decibels::decibelsToGain (emphasisDb);
    const float cut = juce::Decibels::decibelsToGain (-emphasisDb);
    const auto frequency = (float) tape.emphasisFreq;

    const auto pre = IIRFilter::Design::makeHighShelf (oversampledRate, frequency, 0.707f, boost);
    const auto de = IIRFilter::Design::makeHighShelf (oversampledRate, frequency, 0.707f, cut);

    for (auto& filter : preEmphasis)
        filter.setCoefficients (pre);
    for (auto& filter : deEmphasis)
        filter.setCoefficients (de);
}

MagneticConstants TapeSaturation::constantsFor (const Settings& settings) noexcept
{
    const int t = clampTapeType (settings.tapeType);
    const float d = std::clamp (settings.drive * settings.driveSpeedFactor, 0.0f, 1.0f);

    MagneticConstants c;
    c.bias = settings.bias;
    c.biasScale = 1.0f + 0.5f * std::abs (settings.bias);
    c.saturation = saturationLevel[(size_t) t];
    c.width = hysteresisWidth[(size_t) t];
    c.blend = d * d;
    return c;
}

void TapeSaturation::bypass (int numChannels) noexcept
{
    for (int ch = 0; ch < numChannels; ++ch)
    {
        preEmphasis[(size_t) ch].reset();
        deEmphasis[(size_t) ch].reset();
    }

    hysteresisState.fill (0.0f);
}

void TapeSaturation::process (juce::dsp::AudioBlock<float>& block, const Settings& settings) noexcept
{
    const int numChannels = (int) std::min<size_t> (block.getNumChannels(), 2);
    const auto numSamples = (int) block.getNumSamples();

    if (settings.drive < bypassBelowDrive)
    {
        bypass (numChannels);
        return;
    }

    const auto midConstants = constantsFor (settings);
    auto sideConstants = midConstants;
    sideConstants.width = sideWidthFactor * midConstants.width;

    if (numChannels == 1)
        processMono (block.getChannelPointer (0), numSamples, midConstants);
    else
        processStereo (block.getChannelPointer (0), block.getChannelPointer (1), numSamples, midConstants, sideConstants);
}

// Every filter sees the same samples in the same order as when the chain runs sample by sample,
// and the model's memoryless half does not depend on the memory, so the work can be split into
// passes over the block: emphasis, memoryless half, the serial memory loop, de-emphasis.

void TapeSaturation::drive (const float* x, int numSamples, const MagneticConstants& c, float* y, float* field,
                            float* anhysteretic) const noexcept
{
    int i = wideLanes ? wide::magneticDrive8 (x, numSamples, c.bias, c.biasScale, c.saturation, y, field, anhysteretic) : 0;

    for (; i + 4 <= numSamples; i += 4)
    {
        Float4 y4, field4, anhysteretic4;
        magneticDrive4 (Float4::load (x + i), c, y4, field4, anhysteretic4);
        y4.store (y + i);
        field4.store (field + i);
        anhysteretic4.store (anhysteretic + i);
    }

    for (; i < numSamples; ++i)
    {
        const auto d = magneticDrive (x[i], c);
        y[i] = d.y;
        field[i] = d.field;
        anhysteretic[i] = d.anhysteretic;
    }
}

void TapeSaturation::processMono (float* samples, int numSamples, const MagneticConstants& c) noexcept
{
    const int n = std::min (numSamples, (int) work[0].size());
    float* y = work[0].data();
    float* field = work[1].data();
    float* anhysteretic = work[2].data();

    preEmphasis[0].process (samples, n);
    drive (samples, n, c, y, field, anhysteretic);

    MagneticState state { hysteresisState[0], hysteresisState[1] };
    for (int i = 0; i < n; ++i)
        samples[i] = magneticOutput (y[i], magneticStep (state, field[i], anhysteretic[i], c), c);
    hysteresisState[0] = state.magnetisation;
    hysteresisState[1] = state.field;

    deEmphasis[0].process (samples, n);
}

void TapeSaturation::processStereo (float* left, float* right, int numSamples, const MagneticConstants& midConstants,
                                    const MagneticConstants& sideConstants) noexcept
{
    const int n = std::min (numSamples, (int) work[0].size());
    float* yMid = work[0].data();
    float* fieldMid = work[1].data();
    float* anhystereticMid = work[2].data();
    float* ySide = work[3].data();
    float* fieldSide = work[4].data();
    float* anhystereticSide = work[5].data();

    // Emphasis, then mid and side in place of left and right.
    IIRFilter::processPair (preEmphasis[0], preEmphasis[1], left, right, n);

    const auto half = Float4::broadcast (0.5f);
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const auto l = Float4::load (left + i);
        const auto r = Float4::load (right + i);
        ((l + r) * half).store (left + i);
        ((l - r) * half).store (right + i);
    }
    for (; i < n; ++i)
    {
        const float l = left[i], r = right[i];
        left[i] = (l + r) * 0.5f;
        right[i] = (l - r) * 0.5f;
    }

    drive (left, n, midConstants, yMid, fieldMid, anhystereticMid);
    drive (right, n, sideConstants, ySide, fieldSide, anhystereticSide);

    // The memory of both components, back to left and right, and the de-emphasis: three
    // independent chains side by side.
    IIRFilter::Stepper deL (deEmphasis[0]), deR (deEmphasis[1]);
    MagneticState mid { hysteresisState[0], hysteresisState[1] };
    MagneticState side { hysteresisState[2], hysteresisState[3] };

    for (i = 0; i < n; ++i)
    {
        const float rMid = magneticOutput (yMid[i], magneticStep (mid, fieldMid[i], anhystereticMid[i], midConstants), midConstants);
        const float rSide = magneticOutput (ySide[i], magneticStep (side, fieldSide[i], anhystereticSide[i], sideConstants),
                                            sideConstants);
        left[i] = deL.next (rMid + rSide);
        right[i] = deR.next (rMid - rSide);
    }

    deL.commit();
    deR.commit();
    hysteresisState = { mid.magnetisation, mid.field, side.magnetisation, side.field };
}

} // namespace ferrovox
