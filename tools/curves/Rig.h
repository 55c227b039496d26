#pragma once

#include "engine/PluginProcessor.h"

#include <functional>
#include <memory>
#include <vector>

namespace ferrovox::curves
{

/** Plain parameter values for one measurement. Hiss, flutter and automatic gain default to off
    so that a curve shows one effect at a time; the rest are the plug-in's defaults. */
struct Settings
{
    float input = 0.0f;
    float drive = 0.25f;
    float bias = 0.0f;
    float output = 0.0f;
    float warmth = 0.5f;
    float flutter = 0.0f;
    int tapeType = 0;
    float hiss = 0.0f;
    bool autoGain = false;
    int tapeSpeed = 1;
};

/** One prepared stereo processor at the measurement rate, fed the same signal on both channels
    (so the saturation stage works on the mid component alone, as with mono material). */
class Rig
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    explicit Rig (const Settings& settings);

    /** Runs `signal` through the processor and returns the left output, sample for sample
        (latency included). `afterBlock` sees the processor after each block and the index of the
        block's first sample. */
    std::vector<float> run (const std::vector<float>& signal,
                            const std::function<void (const FerrovoxAudioProcessor&, int)>& afterBlock = {});

    int getLatencySamples() const { return processor->getLatencySamples(); }

private:
    std::unique_ptr<FerrovoxAudioProcessor> processor;
    juce::AudioBuffer<float> block;
};

/** A sine of the given peak amplitude, starting at phase zero. */
std::vector<float> makeSine (double frequency, double amplitude, int numSamples, double sampleRate = Rig::sampleRate);

} // namespace ferrovox::curves
