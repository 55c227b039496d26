#include "TapeSaturation.h"

namespace ferrovox
{

using Coefficients = juce::dsp::IIR::Coefficients<float>;

void TapeSaturation::prepare (double newOversampledRate)
{
    oversampledRate = newOversampledRate;

    // A flat shelf of the final order, so the state memory is sized here and never on the
    // audio thread; the first block designs the real emphasis.
    auto flat = Coefficients::makeHighShelf (oversampledRate, 3000.0f, 0.707f, 1.0f);
    for (auto* filters : { &preEmphasis, &deEmphasis })
        for (auto& filter : *filters)
            filter.coefficients = flat;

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

    auto pre = Coefficients::makeHighShelf (oversampledRate, frequency, 0.707f, boost);
    auto de = Coefficients::makeHighShelf (oversampledRate, frequency, 0.707f, cut);

    for (auto& filter : preEmphasis)
        filter.coefficients = pre;
    for (auto& filter : deEmphasis)
        filter.coefficients = de;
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
    const auto numSamples = block.getNumSamples();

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

    if (numChannels == 1)
    {
        auto* samples = block.getChannelPointer (0);
        for (size_t i = 0; i < numSamples; ++i)
        {
            const float x = preEmphasis[0].processSample (samples[i]);
            samples[i] = deEmphasis[0].processSample (magneticModel (x, mid, midConstants));
        }
    }
    else
    {
        auto* left = block.getChannelPointer (0);
        auto* right = block.getChannelPointer (1);
        for (size_t i = 0; i < numSamples; ++i)
        {
            const float pL = preEmphasis[0].processSample (left[i]);
            const float pR = preEmphasis[1].processSample (right[i]);
            const float rMid = magneticModel ((pL + pR) * 0.5f, mid, midConstants);
            const float rSide = magneticModel ((pL - pR) * 0.5f, side, sideConstants);
            left[i] = deEmphasis[0].processSample (rMid + rSide);
            right[i] = deEmphasis[1].processSample (rMid - rSide);
        }
    }

    hysteresisState = { mid.magnetisation, mid.field, side.magnetisation, side.field };
}

} // namespace ferrovox
