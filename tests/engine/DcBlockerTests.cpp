// AC coupling of the tape stage: the blocker alone, and the whole chain stopping cleanly.

#include "support/ProcessorFixture.h"

#include "engine/DcBlocker.h"

#include <vector>

using namespace ferrovox;
using namespace ferrovox::test;


TEST (DcBlocker, PoleIsTheFiveHertzCornerOfTheRate)
{
    for (double rate : { 8000.0, 44100.0, 48000.0, 192000.0 })
    {
        DcBlocker blocker;
        blocker.prepare (rate);
        EXPECT_EQ (blocker.getPole(), (float) std::exp (-2.0 * juce::MathConstants<double>::pi * 5.0 / rate)) << rate;
    }
}

TEST (DcBlocker, RemovesAConstantAndPassesTheAudioBand)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        DcBlocker blocker;
        blocker.prepare (rate);

        // A constant of 0.5 that starts at the first sample: what is left half a second later.
        const int half = (int) (rate * 0.5);
        std::vector<float> step ((size_t) half + 1, 0.5f);
        blocker.process (step.data(), nullptr, (int) step.size());
        EXPECT_LT (std::abs (step.back()), 0.5f * 1.0e-4f) << rate;

        // Sines, measured after a settling second, follow the filter's own response, which is
        // +0.003 dB at 1 kHz and -0.26 dB at 20 Hz.
        for (const double frequency : { 20.0, 1000.0 })
        {
            blocker.reset();
            auto x = sineWave ((int) rate * 2, rate, frequency);
            const double in = rmsOf (x, (int) rate);
            blocker.process (x.data(), nullptr, (int) x.size());
            const double gainDb = 20.0 * std::log10 (rmsOf (x, (int) rate) / in);
            EXPECT_NEAR (gainDb, acCouplingDb (rate, frequency), 0.0002) << frequency << " Hz at " << rate;
            EXPECT_NEAR (gainDb, 0.0, frequency < 100.0 ? 0.3 : 0.005) << frequency << " Hz at " << rate;
        }
    }
}

TEST (DcBlocker, StateCarriesAcrossBlocks)
{
    const auto left = sineWave (4096, 48000.0, 31.0);
    std::vector<float> right (4096, -0.25f);

    DcBlocker whole;
    whole.prepare (48000.0);
    auto l1 = left, r1 = right;
    whole.process (l1.data(), r1.data(), 4096);

    DcBlocker pieces;
    pieces.prepare (48000.0);
    auto l2 = left, r2 = right;
    for (int start = 0; start < 4096; start += 256)
        pieces.process (l2.data() + start, r2.data() + start, 256);

    EXPECT_EQ (l1, l2);
    EXPECT_EQ (r1, r2);
}

namespace
{
/** One second of 220 Hz + 330 Hz at -6 dBFS, two seconds of silence, another second of tone. */
juce::AudioBuffer<float> toneSilenceTone (double rate)
{
    const int second = (int) rate;
    juce::AudioBuffer<float> signal (2, 4 * second);
    signal.clear();
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < signal.getNumSamples(); ++i)
            if (i < second || i >= 3 * second)
            {
                const double t = i / rate;
                signal.setSample (ch, i, (float) (0.25 * std::sin (juce::MathConstants<double>::twoPi * 220.0 * t)
                                                  + 0.25 * std::sin (juce::MathConstants<double>::twoPi * 330.0 * t)));
            }
    return signal;
}

double meanOf (const juce::AudioBuffer<float>& buffer, int channel, int start, int numSamples)
{
    double sum = 0.0;
    for (int i = 0; i < numSamples; ++i)
        sum += buffer.getSample (channel, start + i);
    return sum / numSamples;
}
} // namespace

TEST (DcBlocker, MusicStopsCleanlyAndResumesAtItsLevel)
{
    // Plain values in host order: input, drive, bias, output, warmth, flutter, tapetype, hiss,
    // autogain, tapespeed. Hiss and flutter off so that the silence can be measured exactly.
    const PlainSettings cases[] = {
        { 0, 0.25f, 0, 0, 0.5f, 0, 0, 0, 1, 1 },  // defaults
        { 0, 0.8f, 0, 0, 0.5f, 0, 2, 0, 1, 1 },   // drive 0.8, "911"
        { 0, 0.6f, -0.3f, 0, 0.5f, 0, 1, 0, 1, 0 }, // drive 0.6, bias -0.3, "499", 7.5 ips
        { 0, 1, 0.5f, 0, 0.5f, 0, 0, 0, 0, 1 },   // drive 1, bias +0.5, auto gain off
    };

    constexpr double rate = 48000.0;
    const int second = (int) rate, half = second / 2;
    const auto signal = toneSilenceTone (rate);

    for (const auto& settings : cases)
    {
        auto processor = makePrepared (rate, 512);
        settings.applyTo (*processor);
        const auto out = render (*processor, signal, 512);

        for (int ch = 0; ch < 2; ++ch)
        {
            // The silence from half a second after the tone stopped until the tone returns.
            const int quietStart = second + half, quietLength = 3 * second - quietStart;
            EXPECT_LT (std::abs (meanOf (out, ch, quietStart, quietLength)), 1.0e-4)
                << "drive " << settings.drive << " channel " << ch;
            EXPECT_LT (juce::Decibels::gainToDecibels (rmsOf (out, ch, quietStart, quietLength), -200.0), -80.0f)
                << "drive " << settings.drive << " channel " << ch;

            // The second phrase's first half second against the first phrase's settled last one.
            const double first = rmsOf (out, ch, half, half);
            const double again = rmsOf (out, ch, 3 * second, half);
            EXPECT_NEAR (juce::Decibels::gainToDecibels (again / first), 0.0f, 0.5f)
                << "drive " << settings.drive << " channel " << ch;
        }
    }
}

TEST (DcBlocker, AutomaticGainHoldsItsFactorThroughASilence)
{
    constexpr double rate = 48000.0;
    auto processor = makePrepared (rate, 512);

    // Defaults (auto gain on): settle on the tone, then two seconds of silence.
    auto tone = makeSine (2, 3 * (int) rate, rate, 220.0, 0.5f);
    render (*processor, tone, 512);
    const float before = processor->getAutoGain();

    juce::AudioBuffer<float> silence (2, 2 * (int) rate);
    silence.clear();
    render (*processor, silence, 512);

    // Both slow averages decay together through the silence; what moves the factor is only the
    // output's last few milliseconds of tone (the chain's latency) arriving a block after the
    // input fell silent, about 0.1 dB. A DC offset in the output would drag it to its floor.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (processor->getAutoGain() / before), 0.0f, 0.15f);
}
