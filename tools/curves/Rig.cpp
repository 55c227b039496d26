/*
 * Drives the plug-in processor offline for the measurements. The constructor fixes a stereo
 * layout, sets each parameter from Settings and then prepares at the rig's rate and block size.
 * run then feeds a signal through in blocks, and makeSine builds phase-zero test sines.
 */
#include "Rig.h"

#include <cmath>

namespace ferrovox::curves
{

namespace
{
    void setPlain (FerrovoxAudioProcessor& processor, const char* id, float plainValue)
    {
        auto* parameter = processor.apvts.getParameter (id);
        jassert (parameter != nullptr);
        // The host call takes a normalised 0..1 value, so the plain value is converted with the
        // parameter's own range; an unknown id trips the assertion in debug builds.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }
} // namespace

Rig::Rig (const Settings& s) : processor (std::make_unique<FerrovoxAudioProcessor>()), block (2, blockSize)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    processor->setBusesLayout (layout);

    setPlain (*processor, ParamId::input, s.input);
    setPlain (*processor, ParamId::drive, s.drive);
    setPlain (*processor, ParamId::bias, s.bias);
    setPlain (*processor, ParamId::output, s.output);
    setPlain (*processor, ParamId::warmth, s.warmth);
    setPlain (*processor, ParamId::flutter, s.flutter);
    // Choice indices are passed as plain values and converted like the rest.
    setPlain (*processor, ParamId::tapeType, (float) s.tapeType);
    setPlain (*processor, ParamId::hiss, s.hiss);
    setPlain (*processor, ParamId::autoGain, s.autoGain ? 1.0f : 0.0f);
    setPlain (*processor, ParamId::tapeSpeed, (float) s.tapeSpeed);

    // Preparation comes after the layout and parameters, with the rate and block size that run
    // uses.
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
}

std::vector<float> Rig::run (const std::vector<float>& signal,
                             const std::function<void (const FerrovoxAudioProcessor&, int)>& afterBlock)
{
    std::vector<float> out (signal.size());
    juce::MidiBuffer midi;
    const int total = (int) signal.size();

    for (int start = 0; start < total; start += blockSize)
    {
        const int n = std::min (blockSize, total - start);
        // Each piece borrows the rig's own channel memory for n samples; 1000 samples run as
        // blocks of 512 and 488.
        juce::AudioBuffer<float> piece (block.getArrayOfWritePointers(), 2, n);
        for (int ch = 0; ch < 2; ++ch)
            piece.copyFrom (ch, 0, signal.data() + start, n);

        processor->processBlock (piece, midi);

        // Only the left channel is kept, since both channels are fed the same input.
        std::copy (piece.getReadPointer (0), piece.getReadPointer (0) + n, out.begin() + start);
        if (afterBlock)
            afterBlock (*processor, start);
    }

    return out;
}

std::vector<float> makeSine (double frequency, double amplitude, int numSamples, double rate)
{
    std::vector<float> sine ((size_t) numSamples);
    const double step = juce::MathConstants<double>::twoPi * frequency / rate;
    for (int i = 0; i < numSamples; ++i)
        sine[(size_t) i] = (float) (amplitude * std::sin (step * i));
    return sine;
}

} // namespace ferrovox::curves
