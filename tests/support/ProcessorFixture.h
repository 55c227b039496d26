#pragma once

#include "engine/PluginProcessor.h"
#include "support/Parameters.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>

namespace ferrovox::test
{

inline void setPlain (FerrovoxAudioProcessor& processor, const char* id, float plainValue)
{
    setPlain (processor.apvts, id, plainValue);
}

/** Every stage that colours or moves the signal set to neutral: what remains is the gain
    staging, the oversampling round trip and the limiter. */
inline void setNeutral (FerrovoxAudioProcessor& processor)
{
    setPlain (processor, "drive", 0.0f);
    setPlain (processor, "warmth", 0.5f);
    setPlain (processor, "flutter", 0.0f);
    setPlain (processor, "hiss", 0.0f);
    setPlain (processor, "autogain", 0.0f);
    setPlain (processor, "bias", 0.0f);
}

/** All ten parameters as plain values, in host order. */
struct PlainSettings
{
    float input, drive, bias, output, warmth, flutter, tapetype, hiss, autogain, tapespeed;

    void applyTo (FerrovoxAudioProcessor& processor) const
    {
        setPlain (processor, "input", input);
        setPlain (processor, "drive", drive);
        setPlain (processor, "bias", bias);
        setPlain (processor, "output", output);
        setPlain (processor, "warmth", warmth);
        setPlain (processor, "flutter", flutter);
        setPlain (processor, "tapetype", tapetype);
        setPlain (processor, "hiss", hiss);
        setPlain (processor, "autogain", autogain);
        setPlain (processor, "tapespeed", tapespeed);
    }
};

/** A prepared processor with the requested layout. */
inline std::unique_ptr<FerrovoxAudioProcessor> makePrepared (double sampleRate, int blockSize, int numChannels = 2)
{
    auto processor = std::make_unique<FerrovoxAudioProcessor>();
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    EXPECT_TRUE (processor->setBusesLayout (layout));
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

/** Runs `signal` (one channel per row) through the processor in blocks of `blockSize`,
    calling `beforeBlock (blockIndex)` ahead of each block, and returns the output. */
inline juce::AudioBuffer<float> render (FerrovoxAudioProcessor& processor, const juce::AudioBuffer<float>& signal,
                                        int blockSize, const std::function<void (int)>& beforeBlock = {})
{
    juce::AudioBuffer<float> out (signal);
    juce::MidiBuffer midi;
    int blockIndex = 0;

    for (int start = 0; start < out.getNumSamples(); start += blockSize, ++blockIndex)
    {
        if (beforeBlock)
            beforeBlock (blockIndex);

        const int n = std::min (blockSize, out.getNumSamples() - start);
        juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), out.getNumChannels(), start, n);
        processor.processBlock (block, midi);
    }

    return out;
}

inline juce::AudioBuffer<float> makeConstant (int numChannels, int numSamples, float value)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), value, numSamples);
    return buffer;
}

/** Gain in dB of the chain's 5 Hz AC coupling, y = (x - x1) + R y1, for a sine of `frequency`. */
inline double acCouplingDb (double sampleRate, double frequency)
{
    const double pole = std::exp (-juce::MathConstants<double>::twoPi * 5.0 / sampleRate);
    const auto z = std::polar (1.0, -juce::MathConstants<double>::twoPi * frequency / sampleRate);
    return 20.0 * std::log10 (std::abs ((1.0 - z) / (1.0 - pole * z)));
}

} // namespace ferrovox::test
