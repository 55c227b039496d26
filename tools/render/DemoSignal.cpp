#include "DemoSignal.h"

#include <cmath>

namespace ferrovox::render
{

namespace
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    double midiToHz (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

    /** A plucked tone: a few decaying harmonics with a short attack. */
    double pluck (double t, double frequency, double decay)
    {
        if (t < 0.0)
            return 0.0;

        const double attack = std::min (1.0, t / 0.004);
        double sum = 0.0;
        for (int harmonic = 1; harmonic <= 6; ++harmonic)
            sum += std::sin (twoPi * frequency * harmonic * t) * std::exp (-t * decay * harmonic) / harmonic;

        return attack * sum;
    }
} // namespace

juce::AudioBuffer<float> makeDemoSignal (double sampleRate, double seconds)
{
    const int numSamples = (int) (sampleRate * seconds);
    juce::AudioBuffer<float> buffer (2, numSamples);
    buffer.clear();

    // Am - F - C - G, one chord per bar of two seconds at 120 bpm.
    const int chords[4][3] = { { 57, 60, 64 }, { 53, 57, 60 }, { 48, 52, 55 }, { 55, 59, 62 } };
    const int bass[4] = { 45, 41, 36, 43 };
    const double beat = 0.5;
    juce::Random noise (2024);
    double hatEnvelope = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        const double t = i / sampleRate;
        const int bar = (int) (t / (4 * beat)) % 4;
        const double inBeat = std::fmod (t, beat);
        const double inBar = std::fmod (t, 4 * beat);

        double left = 0.0, right = 0.0;

        // Chord strummed on every beat, voices spread across the stereo field.
        for (int voice = 0; voice < 3; ++voice)
        {
            const double tone = pluck (inBeat - voice * 0.012, midiToHz (chords[bar][voice]), 3.0);
            const double pan = 0.25 + 0.25 * voice;
            left += tone * (1.0 - pan) * 0.22;
            right += tone * pan * 0.22;
        }

        // Bass on the bar and the third beat.
        const double bassTime = std::fmod (inBar, 2 * beat);
        const double bassTone = pluck (bassTime, midiToHz (bass[bar]), 1.5) * 0.35;
        left += bassTone;
        right += bassTone;

        // Kick on every beat: a sine falling from 110 Hz to 50 Hz.
        const double kickPhase = 50.0 * inBeat + 2.0 * (1.0 - std::exp (-inBeat * 30.0));
        const double kick = std::sin (twoPi * kickPhase) * std::exp (-inBeat * 18.0) * 0.45;
        left += kick;
        right += kick;

        // Hi-hat on the off-beats: bright noise bursts.
        if (std::abs (inBeat - beat * 0.5) < 0.5 / sampleRate)
            hatEnvelope = 1.0;
        hatEnvelope *= 0.9985;
        const double hat = (noise.nextDouble() * 2.0 - 1.0) * hatEnvelope * 0.08;
        left += hat * 0.7;
        right += hat;

        buffer.setSample (0, i, (float) left);
        buffer.setSample (1, i, (float) right);
    }

    const float peak = buffer.getMagnitude (0, numSamples);
    if (peak > 0.0f)
        buffer.applyGain (juce::Decibels::decibelsToGain (-3.0f) / peak);

    return buffer;
}

} // namespace ferrovox::render
