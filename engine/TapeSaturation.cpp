#include "TapeSaturation.h"

namespace ferrovox
{

void TapeSaturation::prepare (double newOversampledRate, int maxBlockSize)
{
    oversampledRate = newOversampledRate;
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

void TapeSaturation::processMono (float* samples, int numSamples, const MagneticConstants& c) noexcept
{
    const int n = std::min (numSamples, (int) work[0].size());
    float* y = work[0].data();
    float* field = work[1].data();
    float* anhysteretic = work[2].data();

    preEmphasis[0].process (samples, n);

    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        Float4 y4, field4, anhysteretic4;
        magneticDrive4 (Float4::load (samples + i), c, y4, field4, anhysteretic4);
        y4.store (y + i);
        field4.store (field + i);
        anhysteretic4.store (anhysteretic + i);
    }

    for (; i < n; ++i)
    {
        const auto drive = magneticDrive (samples[i], c);
        y[i] = drive.y;
        field[i] = drive.field;
        anhysteretic[i] = drive.anhysteretic;
    }

    MagneticState state { hysteresisState[0], hysteresisState[1] };
    for (i = 0; i < n; ++i)
        samples[i] = magneticOutput (y[i], magneticStep (state, field[i], anhysteretic[i], c), c);
    hysteresisState[0] = state.magnetisation;
    hysteresisState[1] = state.field;

    deEmphasis[0].process (samples, n);
}

void TapeSaturation::processStereo (float* left, float* right, int numSamples, const MagneticConstants& midConstants,
                                    const MagneticConstants& sideConstants) noexcept
{
    // Software-pipelined in groups of four: while the memory loop (a chain that cannot be split)
    // works through one group, the emphasis and the memoryless half of the next group are
    // computed, so the processor overlaps the two. Every filter and every component still sees
    // its samples in order, with the same arithmetic as sample by sample.
    IIRFilter::Stepper preL (preEmphasis[0]), preR (preEmphasis[1]);
    IIRFilter::Stepper deL (deEmphasis[0]), deR (deEmphasis[1]);
    MagneticState mid { hysteresisState[0], hysteresisState[1] };
    MagneticState side { hysteresisState[2], hysteresisState[3] };

    struct Group
    {
        float yMid[4], fieldMid[4], anhystereticMid[4], ySide[4], fieldSide[4], anhystereticSide[4];
    };

    const auto half = Float4::broadcast (0.5f);
    auto prepareGroup = [&] (int start, Group& g) {
        float pL[4], pR[4];
        for (int j = 0; j < 4; ++j)
        {
            pL[j] = preL.next (left[start + j]);
            pR[j] = preR.next (right[start + j]);
        }

        const auto l = Float4::load (pL);
        const auto r = Float4::load (pR);
        Float4 y, field, anhysteretic;
        magneticDrive4 ((l + r) * half, midConstants, y, field, anhysteretic);
        y.store (g.yMid);
        field.store (g.fieldMid);
        anhysteretic.store (g.anhystereticMid);
        magneticDrive4 ((l - r) * half, sideConstants, y, field, anhysteretic);
        y.store (g.ySide);
        field.store (g.fieldSide);
        anhysteretic.store (g.anhystereticSide);
    };

    auto finishGroup = [&] (int start, const Group& g) {
        for (int j = 0; j < 4; ++j)
        {
            const float rMid = magneticOutput (g.yMid[j], magneticStep (mid, g.fieldMid[j], g.anhystereticMid[j], midConstants),
                                               midConstants);
            const float rSide = magneticOutput (g.ySide[j], magneticStep (side, g.fieldSide[j], g.anhystereticSide[j], sideConstants),
                                                sideConstants);
            left[start + j] = deL.next (rMid + rSide);
            right[start + j] = deR.next (rMid - rSide);
        }
    };

    const int groups = numSamples / 4;
    Group groupBuffers[2];
    if (groups > 0)
        prepareGroup (0, groupBuffers[0]);

    for (int g = 0; g < groups; ++g)
    {
        if (g + 1 < groups)
            prepareGroup (4 * (g + 1), groupBuffers[(g + 1) & 1]);
        finishGroup (4 * g, groupBuffers[g & 1]);
    }

    for (int i = 4 * groups; i < numSamples; ++i)
    {
        const float pL = preL.next (left[i]);
        const float pR = preR.next (right[i]);
        const float rMid = magneticModel ((pL + pR) * 0.5f, mid, midConstants);
        const float rSide = magneticModel ((pL - pR) * 0.5f, side, sideConstants);
        left[i] = deL.next (rMid + rSide);
        right[i] = deR.next (rMid - rSide);
    }

    preL.commit();
    preR.commit();
    deL.commit();
    deR.commit();
    hysteresisState = { mid.magnetisation, mid.field, side.magnetisation, side.field };
}

} // namespace ferrovox
