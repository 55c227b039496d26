#include "ToneStage.h"

namespace ferrovox
{

using Coefficients = juce::dsp::IIR::Coefficients<float>;

void ToneStage::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    // Flat designs of the final orders: the state memory is sized here, never on the audio
    // thread. The first block designs the real filters.
    auto flatShelf = Coefficients::makeLowShelf (sampleRate, 250.0f, shelfQ, 1.0f);
    for (auto& filter : headBump)
        filter.coefficients = flatShelf;
    for (auto& filter : warmthShelf)
        filter.coefficients = Coefficients::makeLowShelf (sampleRate, 250.0f, shelfQ, 1.0f);

    auto lowpass = Coefficients::makeFirstOrderLowPass (sampleRate, 12000.0f);
    for (auto& filter : tapeLowpass)
        filter.coefficients = lowpass;

    reset();
    invalidateWarmthShelf();
}

void ToneStage::reset() noexcept
{
    for (auto* filters : { &headBump, &tapeLowpass, &warmthShelf })
        for (auto& filter : *filters)
            filter.reset();
}

void ToneStage::updateWarmthShelf (float warmth, int tapeSpeed, float shelfSpeedFactor)
{
    if (std::abs (warmth - lastShelfWarmth) < shelfRedesignStep && tapeSpeed == lastTapeSpeed)
        return;

    lastShelfWarmth = warmth;
    lastTapeSpeed = tapeSpeed;

    const float gainDb = (warmth - 0.5f) * 4.0f;
    const float gain = juce::Decibels::decibelsToGain (gainDb);
    const double corner = juce::jlimit (100.0, 800.0, 250.0 * (double) shelfSpeedFactor);

    for (auto& filter : warmthShelf)
        filter.coefficients = Coefficients::makeLowShelf (sampleRate, (float) corner, shelfQ, gain);
}

void ToneStage::designTapeFilters (const TapeTypeParams& tape)
{
    headBumpEnabled = tape.hasHeadBump;
    if (headBumpEnabled)
    {
        const float gain = std::pow (10.0f, tape.headBumpDb / 20.0f);
        auto coefficients = Coefficients::makeLowShelf (sampleRate, (float) tape.headBumpFreq, shelfQ, gain);
        for (auto& filter : headBump)
            filter.coefficients = coefficients;
    }

    lowpassEnabled = tape.hasLowpass;
    if (lowpassEnabled)
    {
        auto coefficients = Coefficients::makeFirstOrderLowPass (sampleRate, (float) tape.lowpassFreq);
        for (auto& filter : tapeLowpass)
            filter.coefficients = coefficients;
    }
}

void ToneStage::process (int channel, float* samples, int numSamples, bool tapeEngaged, float gain) noexcept
{
    auto& bump = headBump[(size_t) channel];
    auto& lowpass = tapeLowpass[(size_t) channel];
    auto& shelf = warmthShelf[(size_t) channel];

    if (! tapeEngaged)
    {
        bump.reset();
        lowpass.reset();
    }

    const bool runBump = tapeEngaged && headBumpEnabled;
    const bool runLowpass = tapeEngaged && lowpassEnabled;

    for (int i = 0; i < numSamples; ++i)
    {
        float x = samples[i];
        if (runBump)
            x = bump.processSample (x);
        if (runLowpass)
            x = lowpass.processSample (x);
        samples[i] = shelf.processSample (x) * gain;
    }
}

} // namespace ferrovox
