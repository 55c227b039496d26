// Whatever the host sends (non-finite or enormous samples, any rate, any block size, bypass in
// the middle of a stream, repeated lifecycles), the output stays finite and within the ceiling.

#include "support/ProcessorFixture.h"

#include "engine/LookAheadLimiter.h"
#include "engine/ToneStage.h"

#include <limits>

using namespace ferrovox;
using namespace ferrovox::test;

namespace
{
// Every check below compares against the limiter's own ceiling constant, so changing that ceiling
// moves the pass threshold of these tests with it.
constexpr float ceiling = LookAheadLimiter::ceiling;

/** Busy settings without hiss (which reseeds randomly on every prepare). */
const PlainSettings kBusy { 6.0f, 0.8f, 0.3f, 3.0f, 0.9f, 0.6f, 2, 0.0f, 0, 0 };

/** A sine with a slow level sweep up to full scale: every stage has work at every level. */
juce::AudioBuffer<float> programme (int numChannels, int numSamples, double sampleRate, float peak = 1.0f)
{
    // Sample i of channel ch is peak × (i + 1) / numSamples × sin at 220 + 90·ch Hz. With
    // numSamples 1000, sample 499 is scaled by 0.5 and the last sample by exactly 1. Channel 1
    // runs at 310 Hz, so the two channels of a stereo buffer never hold the same signal.
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
        {
            const double t = i / sampleRate;
            // Starts at 1 / numSamples rather than 0 and reaches exactly 1 at the final sample, so
            // peak is the true maximum of the sweep.
            const auto sweep = (float) (i + 1) / (float) numSamples;
            buffer.setSample (ch, i, peak * sweep * (float) std::sin (juce::MathConstants<double>::twoPi * (220.0 + 90.0 * ch) * t));
        }
    return buffer;
}

/** Empty when every sample is finite and within the ceiling; otherwise the first offender. */
std::string firstBadSample (const juce::AudioBuffer<float>& buffer)
{
    // Returns a description of the offender instead of a bool, so that EXPECT_EQ against "" prints
    // the channel, index and value on failure. NaN fails isfinite, and a sample exactly equal to
    // the ceiling still passes.
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float x = buffer.getSample (ch, i);
            if (! std::isfinite (x) || std::abs (x) > ceiling)
                return "channel " + std::to_string (ch) + " sample " + std::to_string (i) + " = " + std::to_string (x);
        }
    return {};
}

// Loops over a's channel and sample counts, so b must be at least as large. Samples before `from`
// are ignored, which lets a caller skip a stretch that is meant to differ.
float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from = 0)
{
    float worst = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = from; i < a.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return worst;
}

std::unique_ptr<FerrovoxAudioProcessor> makeWith (const PlainSettings& settings, double rate, int blockSize, int channels)
{
    // The processor is prepared before the settings are applied, so every instance built here goes
    // through the same order.
    auto processor = makePrepared (rate, blockSize, channels);
    settings.applyTo (*processor);
    return processor;
}
} // namespace

//==============================================================================
TEST (HostileInput, NonFiniteSamplesAreSilenceBeforeAnyStageSeesThem)
{
    // One instance gets NaN or an infinity in one block of one channel; its twin gets silence
    // there. Every output sample is finite, and the two outputs are the same from start to end.
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();

    for (double rate : { 44100.0, 96000.0 })
        for (int channels : { 1, 2 })
            for (float bad : { nan, inf, -inf })
                for (int badChannel = 0; badChannel < channels; ++badChannel)
                {
                    // Both twins start from the same half second of programme at peak 0.5. They
                    // differ only in the samples overwritten below.
                    const auto clean = programme (channels, (int) rate / 2, rate, 0.5f);
                    auto poisoned = clean;
                    auto silenced = clean;
                    // Every third sample from 5000 to 5297 (100 samples), all on one channel.
                    // These samples are NaN or ±infinity in one copy and 0 in the other.
                    for (int i = 5000; i < 5300; i += 3)
                    {
                        poisoned.setSample (badChannel, i, bad);
                        silenced.setSample (badChannel, i, 0.0f);
                    }

                    // Two instances with identical settings. kBusy has no hiss, so nothing random
                    // separates them, and any output difference can only come from the poisoned
                    // samples.
                    auto a = makeWith (kBusy, rate, 256, channels);
                    auto b = makeWith (kBusy, rate, 256, channels);
                    const auto outA = render (*a, poisoned, 256);
                    const auto outB = render (*b, silenced, 256);

                    const auto what = std::to_string (rate) + " Hz, " + std::to_string (channels) + " ch, "
                                    + std::to_string (bad) + " in channel " + std::to_string (badChannel);
                    EXPECT_EQ (firstBadSample (outA), "") << what;
                    // A difference of exactly 0, not a tolerance, means the non-finite samples
                    // must act as zeros before they touch any filter, memory or level state.
                    EXPECT_EQ (maxDifference (outA, outB), 0.0f) << what;
                }
}

TEST (HostileInput, ToneSilenceNanToneComesBackAsTheTone)
{
    // The chain forgets a burst of NaN completely: the tone after it sounds as before it.
    constexpr double rate = 48000.0;
    const int part = 24000;
    // Four quarters of 24000 samples (0.5 s each at 48 kHz): tone, silence, a 10 ms NaN burst
    // followed by silence, and tone again.
    auto signal = makeSine (2, 4 * part, rate, 1000.0, 0.3f);
    signal.clear (part, part);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 2 * part; i < 2 * part + 480; ++i)
            signal.setSample (ch, i, std::numeric_limits<float>::quiet_NaN());
    signal.clear (2 * part + 480, part - 480);

    PlainSettings settings = kBusy;
    // Auto gain is on here, so its level averages must also survive the NaN burst.
    settings.autogain = 1;
    auto processor = makeWith (settings, rate, 512, 2);
    const auto out = render (*processor, signal, 512);

    EXPECT_EQ (firstBadSample (out), "");
    for (int ch = 0; ch < 2; ++ch)
    {
        // RMS is taken over the second half of the first and the last quarter, after the onset of
        // each tone. The comparison then measures steady levels rather than attack transients.
        const double before = rmsOf (out, ch, part / 2, part / 2);
        const double after = rmsOf (out, ch, 3 * part + part / 2, part / 2);
        EXPECT_GT (before, 0.05) << ch;
        EXPECT_NEAR (after, before, 0.05 * before) << ch;
        // Starts 4800 samples (100 ms) after the burst begins and runs to the end of the third
        // quarter. The chain's own tail after the burst is allowed to die away first.
        EXPECT_LT (out.getMagnitude (ch, 2 * part + 4800, part - 4800), 1.0e-3f) << "the NaN burst is silence, channel " << ch;
    }
}

TEST (HostileInput, HugeTinyAndDenormalInputStaysWithinTheCeiling)
{
    constexpr float big = std::numeric_limits<float>::max();
    constexpr float tiny = std::numeric_limits<float>::denorm_min();
    // Inputs are called with i + ch, so in stereo the second channel is one sample ahead of the
    // first, and the two channels are never identical.
    const std::pair<const char*, std::function<float (int)>> inputs[] = {
        { "+-1e30 square", [] (int i) { return (i / 50) % 2 == 0 ? 1.0e30f : -1.0e30f; } },
        { "1e30 impulses", [] (int i) { return i % 997 == 0 ? 1.0e30f : 0.0f; } },
        { "largest float", [big] (int i) { return i % 2 == 0 ? big : -big; } },
        { "denormals", [tiny] (int i) { return i % 2 == 0 ? tiny : -tiny; } },
        { "full-scale steps", [] (int i) { return (i / 7) % 2 == 0 ? 1.0f : -1.0f; } },
    };
    // Each of the five inputs runs against all three settings and both layouts, for 30 renders in
    // all.
    const PlainSettings settingsTable[] = {
        kBusy,
        { 12.0f, 1.0f, 0.5f, 6.0f, 1.0f, 1.0f, 1, 1.0f, 1, 0 },  // everything at its loudest
        { -12.0f, 0.0f, -0.5f, -24.0f, 0.0f, 0.0f, 0, 0.0f, 1, 2 }, // everything at its quietest
    };

    for (const auto& [what, sample] : inputs)
        for (const auto& settings : settingsTable)
            for (int channels : { 1, 2 })
            {
                juce::AudioBuffer<float> signal (channels, 48000);
                for (int ch = 0; ch < channels; ++ch)
                    for (int i = 0; i < signal.getNumSamples(); ++i)
                        signal.setSample (ch, i, sample (i + ch));

                auto processor = makeWith (settings, 48000.0, 512, channels);
                const auto out = render (*processor, signal, 512);
                EXPECT_EQ (firstBadSample (out), "") << what << ", input " << settings.input << " dB, " << channels << " ch";
            }
}

TEST (HostileInput, SafetyClipLeavesSignalsWithinTheCeilingAlone)
{
    // Below the ceiling the limiter is a pure delay of N - 1 samples.
    LookAheadLimiter limiter;
    limiter.prepare (48000.0);
    // Latency minus one is the pure delay. At 48 kHz the latency is 96, so output sample i must
    // equal input sample i − 95. The first 95 output samples are not checked.
    const int delay = limiter.getLatencySamples() - 1;
    // A sine whose peak is exactly the ceiling: samples at the boundary must still pass unchanged.
    auto signal = makeSine (2, 4800, 48000.0, 440.0, ceiling);
    auto out = signal;
    limiter.process (out.getWritePointer (0), out.getWritePointer (1), out.getNumSamples());

    for (int i = delay; i < out.getNumSamples(); ++i)
        ASSERT_EQ (out.getSample (0, i), signal.getSample (0, i - delay)) << i;
}

//==============================================================================
TEST (EveryRate, EveryTapeTypeAndSpeedStaysFiniteAndWithinTheCeiling)
{
    // 14 rates × 3 tape types × 3 speeds × 3 extremes gives 378 renders, each of a quarter second
    // at full-scale peak.
    const double rates[] = { 8000.0, 11025.0, 16000.0, 20000.0, 22050.0, 32000.0, 44100.0,
                             48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 };
    const PlainSettings extremes[] = {
        { 12.0f, 1.0f, 0.5f, 6.0f, 1.0f, 1.0f, 0, 1.0f, 1, 0 },
        { 12.0f, 1.0f, -0.5f, 6.0f, 0.0f, 1.0f, 0, 1.0f, 0, 0 },
        { -12.0f, 0.01f, 0.0f, -24.0f, 0.5f, 0.01f, 0, 0.0f, 1, 0 },
    };

    for (double rate : rates)
        for (int type = 0; type < 3; ++type)
            for (int speed = 0; speed < 3; ++speed)
                for (auto settings : extremes)
                {
                    settings.tapetype = (float) type;
                    settings.tapespeed = (float) speed;
                    // Tape type 1 runs mono and the others stereo, so both channel layouts appear
                    // across the rate table.
                    const int channels = type == 1 ? 1 : 2; // both layouts across the table
                    auto processor = makeWith (settings, rate, 480, channels);
                    const auto out = render (*processor, programme (channels, (int) (rate * 0.25), rate), 480);

                    ASSERT_EQ (firstBadSample (out), "")
                        << rate << " Hz, tape type " << type << ", speed " << speed << ", drive " << settings.drive;
                    // Not silence either: the tone comes through.
                    ASSERT_GT (out.getMagnitude (0, out.getNumSamples() / 2, out.getNumSamples() / 2), 1.0e-3f) << rate;
                }
}

TEST (EveryRate, TapeLowpassCornerStaysBelowNyquist)
{
    // The expectations fit the smaller of 12000 Hz and 0.45 × rate. At 26700 Hz, 0.45 × 26700 =
    // 12015, so 12000 still holds; at 22050 Hz the result is 9922.5; at 8000 Hz it is 3600.
    const auto& tape911 = kTapeParams[2];
    EXPECT_EQ (ToneStage::lowpassCornerFor (tape911, 44100.0), 12000.0);
    EXPECT_EQ (ToneStage::lowpassCornerFor (tape911, 26700.0), 12000.0);
    EXPECT_DOUBLE_EQ (ToneStage::lowpassCornerFor (tape911, 22050.0), 0.45 * 22050.0);
    EXPECT_DOUBLE_EQ (ToneStage::lowpassCornerFor (tape911, 8000.0), 3600.0);
}

//==============================================================================
TEST (EveryBlockSize, OutputDoesNotDependOnTheBlockSizes)
{
    // Auto gain off: the chain is block-independent up to the oversampler's flushing of tiny
    // filter states at block ends, which the magnetic memory can carry on for a while: the
    // outputs agree within 1e-4 (-80 dB).
    constexpr double rate = 44100.0;
    // Every size in the table is at most the prepared maximum of 512; the reference renders in
    // blocks of exactly that size.
    constexpr int maxBlock = 512;
    PlainSettings settings = kBusy;
    settings.flutter = 0.5f;

    // The varying sequence includes zero-length blocks and a 511 right after a 0, so the processor
    // sees empty calls between real ones.
    const std::pair<const char*, std::vector<int>> sizeTable[] = {
        { "1", { 1 } },     { "2", { 2 } },         { "3", { 3 } },   { "7", { 7 } },
        { "13", { 13 } },   { "61", { 61 } },       { "509", { 509 } }, { "512 (the maximum)", { 512 } },
        { "varying", { 1, 512, 17, 0, 256, 3, 0, 511, 64, 2 } },
    };

    for (int channels : { 1, 2 })
    {
        const auto signal = programme (channels, 20000, rate);
        auto reference = makeWith (settings, rate, maxBlock, channels);
        const auto expected = render (*reference, signal, maxBlock);

        for (const auto& [what, sizes] : sizeTable)
        {
            auto processor = makeWith (settings, rate, maxBlock, channels);
            juce::AudioBuffer<float> out (signal);
            juce::MidiBuffer midi;
            size_t next = 0;
            for (int start = 0; start < out.getNumSamples();)
            {
                // Block sizes cycle through the table and the last block is cut to what remains. A
                // size of 0 produces an empty call and the loop moves on to the next size without
                // advancing.
                const int n = std::min (sizes[next++ % sizes.size()], out.getNumSamples() - start);
                // This buffer aliases out's channel pointers at offset start, so each block is
                // processed in place and out ends up holding the whole rendering.
                juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), channels, start, n);
                processor->processBlock (block, midi);
                start += n;
            }

            EXPECT_LT (maxDifference (out, expected), 1.0e-4f) << what << ", " << channels << " ch";
        }
    }
}

TEST (EveryBlockSize, AutoGainOnStaysFiniteForEverySize)
{
    PlainSettings settings = kBusy;
    settings.autogain = 1;
    for (int channels : { 1, 2 })
        for (int size : { 1, 2, 5, 31, 256 })
        {
            // The processor is prepared at 256 and rendered in blocks of at most 256. Sizes 1, 2
            // and 5 make auto gain update its averages over very short spans.
            auto processor = makeWith (settings, 48000.0, 256, channels);
            const auto out = render (*processor, programme (channels, 12000, 48000.0), size);
            EXPECT_EQ (firstBadSample (out), "") << size << " samples, " << channels << " ch";
        }
}

TEST (Lifecycle, RepreparingWithOtherRatesSizesAndLayoutsEqualsAFreshInstance)
{
    struct Step
    {
        double rate;
        int blockSize;
        int channels;
    };
    const Step steps[] = { { 44100.0, 512, 2 }, { 8000.0, 1, 1 }, { 384000.0, 4096, 2 }, { 48000.0, 64, 1 },
                           { 22050.0, 333, 2 }, { 96000.0, 128, 2 } };

    // A single instance goes through every step of the table, each time compared against a fresh
    // instance built for that step's rate, block size and layout.
    auto reused = makeWith (kBusy, 44100.0, 512, 2);
    juce::MidiBuffer midi;

    for (const auto& step : steps)
    {
        // Process once more after releaseResources, as some hosts do, then change everything.
        reused->releaseResources();
        // Uses the current channel count and a fixed 44100 Hz rate, whatever the instance was last
        // prepared with. The only requirement is that this late block stays finite and within the
        // ceiling.
        auto late = programme (reused->getTotalNumInputChannels(), 300, 44100.0);
        reused->processBlock (late, midi);
        EXPECT_EQ (firstBadSample (late), "") << "processing after releaseResources";

        // The new layout is set before the rate details and prepareToPlay, so the preparation sees
        // the new channel count.
        const auto set = step.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        ASSERT_TRUE (reused->setBusesLayout (layout));
        reused->setRateAndBufferSizeDetails (step.rate, step.blockSize);
        reused->prepareToPlay (step.rate, step.blockSize);

        auto fresh = makeWith (kBusy, step.rate, step.blockSize, step.channels);
        const auto signal = programme (step.channels, (int) (step.rate / 10), step.rate);
        const auto a = render (*reused, signal, step.blockSize);
        const auto b = render (*fresh, signal, step.blockSize);
        // Exact equality requires prepareToPlay to reset every piece of state. Nothing from the
        // earlier rates, layouts or the late block may leak into the output.
        EXPECT_EQ (maxDifference (a, b), 0.0f) << step.rate << " Hz, " << step.blockSize << ", " << step.channels << " ch";
        EXPECT_EQ (firstBadSample (a), "");
    }
}

TEST (Lifecycle, FewerChannelsThanPreparedAndEmptyBlocksAreHarmless)
{
    auto processor = makeWith (kBusy, 48000.0, 256, 2);
    juce::MidiBuffer midi;
    // A two-channel buffer with zero samples is sent through both the normal and the bypassed
    // path.
    juce::AudioBuffer<float> empty (2, 0);
    processor->processBlock (empty, midi);
    processor->processBlockBypassed (empty, midi);

    // A mono buffer sent to an instance prepared in stereo, followed by a stereo one, checks that
    // the smaller buffer leaves the instance usable.
    auto mono = programme (1, 256, 48000.0);
    processor->processBlock (mono, midi);
    EXPECT_EQ (firstBadSample (mono), "");

    auto stereo = programme (2, 256, 48000.0);
    processor->processBlock (stereo, midi);
    EXPECT_EQ (firstBadSample (stereo), "");
}

//==============================================================================
namespace
{
/** Renders `signal` in blocks of 256, bypassed for the blocks in [firstBypassed, endBypassed). */
juce::AudioBuffer<float> renderWithBypass (FerrovoxAudioProcessor& processor, const juce::AudioBuffer<float>& signal,
                                           int firstBypassed, int endBypassed)
{
    juce::AudioBuffer<float> out (signal);
    juce::MidiBuffer midi;
    // Blocks are counted in steps of 256, and the final block is shortened if the signal length is
    // not a multiple of 256.
    for (int start = 0, index = 0; start < out.getNumSamples(); start += 256, ++index)
    {
        juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), out.getNumChannels(), start,
                                        std::min (256, out.getNumSamples() - start));
        if (index >= firstBypassed && index < endBypassed)
            processor.processBlockBypassed (block, midi);
        else
            processor.processBlock (block, midi);
    }
    return out;
}
} // namespace

TEST (HostBypass, LeavingTheBypassContinuesAsIfItHadNeverHappened)
{
    // The host hears the delayed input while bypassed; afterwards the output is exactly that of
    // an instance that was never bypassed: nothing from before the bypass is replayed.
    PlainSettings settings = kBusy;
    settings.autogain = 1;
    for (int channels : { 1, 2 })
        for (int bypassBlocks : { 1, 12 })
        {
            auto signal = programme (channels, 256 * 60, 48000.0);
            // Blocks 20 to 29 are silent, and the bypass starts at block 20. One bypassed block
            // lies entirely within the silence; twelve blocks end two blocks after the tone
            // returns.
            signal.clear (256 * 20, 256 * 10); // the bypass starts over silence for a while

            auto bypassed = makeWith (settings, 48000.0, 256, channels);
            auto never = makeWith (settings, 48000.0, 256, channels);
            const auto a = renderWithBypass (*bypassed, signal, 20, 20 + bypassBlocks);
            const auto b = renderWithBypass (*never, signal, 0, 0);

            const int latency = bypassed->getLatencySamples();
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 256 * 20; i < 256 * (20 + bypassBlocks); ++i)
                    ASSERT_EQ (a.getSample (ch, i), signal.getSample (ch, i - latency)) << "bypassed, sample " << i;
            // From the first block after the bypass onward, the two instances must agree exactly.
            EXPECT_EQ (maxDifference (a, b, 256 * (20 + bypassBlocks)), 0.0f) << channels << " ch, " << bypassBlocks << " blocks";
            const int after = 256 * (20 + bypassBlocks);
            // Requires audible output after the bypass, so the exact match above is not just two
            // silent tails agreeing.
            EXPECT_GT (b.getMagnitude (0, after, b.getNumSamples() - after), 0.05f);
        }
}
