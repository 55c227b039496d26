#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>
#include <vector>

namespace ferrovox::reference
{

/** The look-ahead limiter written the straightforward way: the whole window of both channels
    scanned for every sample and the smoothing coefficient computed with exp every time. */
class ScanningLimiter
{
public:
    void prepare (double sampleRate);
    void process (float* left, float* right, int numSamples);

private:
    double rate = 44100.0;
    int lookahead = 0, writePos = 0;
    float gain = 1.0f;
    std::vector<float> bufferL, bufferR;
};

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
    double rate = 44100.0;
    int channels = 2;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampling;

    std::array<juce::dsp::IIR::Filter<float>, 2> preEmphasis, deEmphasis, headBump, tapeLowpass, warmthShelf;
    bool headBumpEnabled = false, lowpassEnabled = false;
    float lastShelfWarmth = -1.0f, lastTapeWarmth = -1.0f, lastTapeDrive = -1.0f;
    int lastTapeType = -1, lastTapeSpeed = -1;
    std::array<float, 4> hysteresis {};
    std::array<float, 2> dcX1 {}, dcY1 {};

    std::vector<float> flutterL, flutterR;
    int flutterWrite = 0;
    std::array<float, 4> phases { 0.0f, 0.0f, 0.15f, 0.23f };

    ScanningLimiter limiter;

    float inputAverage = 0.0f, outputAverage = 0.0f, autoGainValue = 1.0f;
};

} // namespace ferrovox::reference
