#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

namespace ferrovox::test
{

/** amplitude x sin (2 pi f i / rate) for i = 0 .. numSamples - 1, computed in double. */
inline std::vector<float> sineWave (int numSamples, double sampleRate, double frequency, float amplitude = 1.0f)
{
    std::vector<float> samples ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        samples[(size_t) i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate);
    return samples;
}

/** The same sine in every channel of a buffer. */
inline juce::AudioBuffer<float> makeSine (int numChannels, int numSamples, double sampleRate, double frequency,
                                          float amplitude)
{
    const auto samples = sineWave (numSamples, sampleRate, frequency, amplitude);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        buffer.copyFrom (ch, 0, samples.data(), numSamples);
    return buffer;
}

/** Root mean square of n samples, summed in double. */
inline double rmsOf (const float* samples, int numSamples)
{
    double sum = 0.0;
    for (int i = 0; i < numSamples; ++i)
        sum += (double) samples[i] * samples[i];
    return numSamples > 0 ? std::sqrt (sum / numSamples) : 0.0;
}

/** Root mean square of a signal from `start` to its end. */
inline double rmsOf (const std::vector<float>& samples, int start = 0)
{
    return rmsOf (samples.data() + start, (int) samples.size() - start);
}

/** Root mean square of part of one channel. */
inline double rmsOf (const juce::AudioBuffer<float>& buffer, int channel, int start, int numSamples)
{
    return rmsOf (buffer.getReadPointer (channel, start), numSamples);
}

} // namespace ferrovox::test
