#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>
#include <vector>

namespace ferrovox::reference
{

/** The tape chain written the straightforward way, one sample at a time, with JUCE's filters,
    freshly allocated coefficient objects and a limiter that scans its whole window for every
    sample. The engine's optimised chain must produce exactly the same samples.

    Hiss is left out (it is random by design); everything else follows the block frame.
*/
class ReferenceChain
{
public:
    struct Values
    {
        float inputDb = 0.0f, drive = 0.25f, bias = 0.0f, outputDb = 0.0f, warmth = 0.5f, flutter = 0.03f;
        int tapeType = 0;
        bool autoGain = true;
        int tapeSpeed = 1;
    };

    void prepare (double sampleRate, int blockSize, int numChannels);
    void process (juce::AudioBuffer<float>& buffer, const Values& values);

private:
    void limit (float* left, float* right, int numSamples);

    double rate = 44100.0;
    int channels = 2;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampling;

    std::array<juce::dsp::IIR::Filter<float>, 2> preEmphasis, deEmphasis, headBump, tapeLowpass, warmthShelf;
    bool headBumpEnabled = false, lowpassEnabled = false;
    float lastShelfWarmth = -1.0f, lastTapeWarmth = -1.0f, lastTapeDrive = -1.0f;
    int lastTapeType = -1, lastTapeSpeed = -1;
    std::array<float, 4> hysteresis {};

    std::vector<float> flutterL, flutterR;
    int flutterWrite = 0;
    std::array<float, 4> phases { 0.0f, 0.0f, 0.15f, 0.23f };

    int lookahead = 0, limiterWrite = 0;
    float limiterGain = 1.0f;
    std::vector<float> limiterL, limiterR;

    float inputAverage = 0.0f, outputAverage = 0.0f, autoGainValue = 1.0f;
};

} // namespace ferrovox::reference
