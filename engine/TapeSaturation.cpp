#include "TapeSaturation.h"

namespace ferrovox
{

void TapeSaturation::prepare (double newOversampledRate)
{
    oversampledRate = newOversampledRate;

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

    MagneticState mid { hysteresisState[0], hysteresisState[1] };
    MagneticState side { hysteresisState[2], hysteresisState[3] };

    // Each filter sees the same samples in the same order as when run sample by sample with the
    // model in between, so whole-block passes give identical results.
    if (numChannels == 1)
    {
        auto* samples = block.getChannelPointer (0);
        preEmphasis[0].process (samples, numSamples);
        for (int i = 0; i < numSamples; ++i)
            samples[i] = magneticModel (samples[i], mid, midConstants);
        deEmphasis[0].process (samples, numSamples);
    }
    else
    {
        auto* left = block.getChannelPointer (0);
        auto* right = block.getChannelPointer (1);
        preEmphasis[0].process (left, numSamples);
        preEmphasis[1].process (right, numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            const float pL = left[i];
            const float pR = right[i];
            const float rMid = magneticModel ((pL + pR) * 0.5f, mid, midConstants);
            const float rSide = magneticModel ((pL - pR) * 0.5f, side, sideConstants);
            left[i] = rMid + rSide;
            right[i] = rMid - rSide;
        }

        deEmphasis[0].process (left, numSamples);
        deEmphasis[1].process (right, numSamples);
    }

    hysteresisState = { mid.magnetisation, mid.field, side.magnetisation, side.field };
}

} // namespace ferrovox
