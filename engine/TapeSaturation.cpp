#include "TapeSaturation.h"

namespace ferrovox
{

void TapeSaturation::prepare (double newOversampledRate, int maxBlockSize)
{
    oversampledRate = newOversampledRate;
    wideLanes = wide::available();
    for (auto& buffer : work)
        buffer.assign ((size_t) std::max (maxBlockSize, 1), 0.0f);

    // Flat (at the first tape's frequency) until the first block designs the real emphasis.
    const auto flat = IIRFilter::Design::makeHighShelf (oversampledRate, (float) kTapeParams[0].emphasisFreq, emphasisQ, 1.0f);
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

    const auto pre = IIRFilter::Design::makeHighShelf (oversampledRate, frequency, emphasisQ, boost);
    const auto de = IIRFilter::Design::makeHighShelf (oversampledRate, frequency, emphasisQ, cut);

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

    // Emphasis, then mid and side in place of left and right: left and right in the lanes of
    // one vector, (l + r) x 0.5 and (l - r) x 0.5 = (l + -r) x 0.5 from it.
    {
        IIRFilter::PairStepper pre (preEmphasis[0], preEmphasis[1]);
        const auto half = Float4::broadcast (0.5f);
        const auto signs = Float4::set (1.0f, -1.0f, 1.0f, -1.0f);

        for (int i = 0; i < n; ++i)
        {
            const auto y = pre.next (Float4::set (left[i], right[i], left[i], right[i]));
            float values[4];
            ((Float4::shuffle<0, 0, 0, 0> (y, y) + Float4::shuffle<1, 1, 1, 1> (y, y) * signs) * half).store (values);
            left[i] = values[0];
            right[i] = values[1];
        }

        pre.commit();
    }

    drive (left, n, midConstants, yMid, fieldMid, anhystereticMid);
    drive (right, n, sideConstants, ySide, fieldSide, anhystereticSide);

    // The memory of both components, back to left and right, and the de-emphasis, with mid and
    // side (then left and right) in lanes 0 and 1 of one vector: lane for lane the arithmetic of
    // magneticStep, magneticOutput and the filters' Stepper.
    auto pairOf = [] (float a, float b) { return Float4::set (a, b, a, b); };
    const auto zero = Float4::broadcast (0.0f);
    const auto two = Float4::broadcast (2.0f), minusTwo = Float4::broadcast (-2.0f);
    const auto width = pairOf (midConstants.width, sideConstants.width);
    const auto negativeWidth = pairOf (-midConstants.width, -sideConstants.width);
    const auto k = pairOf (midConstants.saturation, sideConstants.saturation);
    const auto negativeK = pairOf (-midConstants.saturation, -sideConstants.saturation);
    const auto keep = pairOf (1.0f - midConstants.blend, 1.0f - sideConstants.blend);
    const auto blend = pairOf (midConstants.blend, sideConstants.blend);
    const auto sumSigns = Float4::set (1.0f, -1.0f, 1.0f, -1.0f);

    IIRFilter::PairStepper de (deEmphasis[0], deEmphasis[1]);
    auto m = pairOf (hysteresisState[0], hysteresisState[2]);
    auto h = pairOf (hysteresisState[1], hysteresisState[3]);

    for (int i = 0; i < n; ++i)
    {
        const auto field = pairOf (fieldMid[i], fieldSide[i]);
        const auto dH = field - h;
        const auto delta = Float4::select (Float4::greaterOrEqual (dH, zero), width, negativeWidth);
        const auto slope = (pairOf (anhystereticMid[i], anhystereticSide[i]) - m) / delta;

        // m + -2 dH below slope -2, m + 2 dH above slope 2, else m + slope dH: the clamped
        // slope in the one product; then the clamp to -k..k. minOf (hi, maxOf (lo, x)) is
        // std::clamp (x, lo, hi), NaN included.
        const auto moved = m + Float4::minOf (two, Float4::maxOf (minusTwo, slope)) * dH;
        m = Float4::minOf (k, Float4::maxOf (negativeK, moved));
        h = field;

        // (rMid, rSide) to (rMid + rSide, rMid - rSide): a - b is a + (-b).
        const auto r = pairOf (yMid[i], ySide[i]) * keep + (m / k) * blend;
        const auto y = de.next (Float4::shuffle<0, 0, 0, 0> (r, r) + Float4::shuffle<1, 1, 1, 1> (r, r) * sumSigns);

        float out[4];
        y.store (out);
        left[i] = out[0];
        right[i] = out[1];
    }

    de.commit();
    float mValues[4], hValues[4];
    m.store (mValues);
    h.store (hValues);
    hysteresisState = { mValues[0], hValues[0], mValues[1], hValues[1] };
}

} // namespace ferrovox
