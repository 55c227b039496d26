// The optimised chain against the straightforward one: every output sample identical.

#include "support/ProcessorFixture.h"
#include "reference/ReferenceChain.h"

using namespace ferrovox;
using namespace ferrovox::test;
using ferrovox::reference::ReferenceChain;

namespace
{
/** One parameter set per stretch of blocks: every redesign path, every stage on and off. */
const PlainSettings kSchedule[] = { // hiss off: it is random by design
    { 0, 0.25f, 0, 0, 0.5f, 0.03f, 0, 0, 1, 1 },     // defaults (hiss off)
    { 6, 0.8f, 0.3f, -3, 0.9f, 0.5f, 2, 0, 1, 0 },   // "911" at 7.5 ips
    { 6, 0.81f, 0.3f, -3, 0.91f, 0.5f, 2, 0, 1, 0 }, // the smallest moves of drive and warmth
    { 12, 1, -0.5f, 6, 0, 1, 1, 0, 0, 2 },           // "499" at 30 ips, flat out
    { -6, 0, 0.2f, 0, 1, 0, 0, 0, 1, 1 },            // tape off, flutter off
    { -6, 0.01f, 0.2f, 0, 1, 0.01f, 0, 0, 1, 1 },    // both back on at their smallest step
    { 3, 0.5f, 0, 2, 0.3f, 0, 2, 0, 0, 2 },
    { 0, 0.6f, -0.1f, 0, 0.5f, 0.2f, 1, 0, 1, 0 },
};

juce::AudioBuffer<float> programme (int channels, int numSamples, double rate)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    juce::Random random (77);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < numSamples; ++i)
        {
            const double t = i / rate;
            const float swell = 0.2f + 1.8f * (float) std::abs (std::sin (0.7 * t + ch)); // up to +5 dBFS
            const float tones = (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * 110.0 * t)
                                         + 0.3 * std::sin (juce::MathConstants<double>::twoPi * (2500.0 + 300.0 * ch) * t));
            buffer.setSample (ch, i, swell * (tones + 0.2f * (random.nextFloat() * 2.0f - 1.0f)));
        }
    // A few isolated spikes for the limiter.
    for (int i = 1000; i < numSamples; i += 17011)
        buffer.setSample (0, i, 4.0f);
    return buffer;
}

/** The values the processor actually holds (snapped to the parameters' steps). */
ReferenceChain::Values heldBy (FerrovoxAudioProcessor& processor)
{
    auto raw = [&] (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); };
    ReferenceChain::Values v;
    v.inputDb = raw ("input");
    v.drive = raw ("drive");
    v.bias = raw ("bias");
    v.outputDb = raw ("output");
    v.warmth = raw ("warmth");
    v.flutter = raw ("flutter");
    v.tapeType = (int) raw ("tapetype");
    v.autoGain = raw ("autogain") > 0.5f;
    v.tapeSpeed = (int) raw ("tapespeed");
    return v;
}
} // namespace

TEST (BitExact, WholeChainMatchesTheStraightforwardOne)
{
    struct Case
    {
        double rate;
        int channels;
        std::vector<int> blockSizes; // cycled
    };
    const Case cases[] = {
        { 44100.0, 2, { 512 } },
        { 48000.0, 2, { 480, 17, 1, 256, 64 } },
        { 96000.0, 1, { 512, 333 } },
        { 44100.0, 1, { 128 } },
    };

    for (const auto& c : cases)
    {
        const int maxBlock = *std::max_element (c.blockSizes.begin(), c.blockSizes.end());
        auto processor = makePrepared (c.rate, maxBlock, c.channels);
        ReferenceChain reference;
        reference.prepare (c.rate, maxBlock, c.channels);

        const int total = (int) (c.rate * 4.0); // four seconds
        const auto input = programme (c.channels, total, c.rate);
        juce::AudioBuffer<float> ours (input), theirs (input);
        juce::MidiBuffer midi;

        int position = 0, blockIndex = 0;
        const int stretch = total / (int) std::size (kSchedule) + 1;
        while (position < total)
        {
            const int n = std::min (c.blockSizes[(size_t) blockIndex % c.blockSizes.size()], total - position);
            kSchedule[(size_t) (position / stretch)].applyTo (*processor);
            const auto values = heldBy (*processor);

            juce::AudioBuffer<float> a (ours.getArrayOfWritePointers(), c.channels, position, n);
            juce::AudioBuffer<float> b (theirs.getArrayOfWritePointers(), c.channels, position, n);
            processor->processBlock (a, midi);
            reference.process (b, values);
            position += n;
            ++blockIndex;
        }

        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < total; ++i)
                ASSERT_EQ (ours.getSample (ch, i), theirs.getSample (ch, i))
                    << c.rate << " Hz, " << c.channels << " channels, channel " << ch << ", sample " << i
                    << ". The reference keeps its own copy of the tape's constants (tape types, saturation, widths, "
                       "speed factors) in tests/engine/reference/ReferenceChain.cpp: a deliberate change of the "
                       "engine's constants is made there too.";
    }
}
