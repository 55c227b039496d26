/*
 * Exercises a prepared processor from the host's side: the latency and oversampled rate and block
 * it reports, how input and output gain combine, that output gain acts ahead of a peak cap near
 * 0.95, that a parameter change lands as a clean step at a block boundary, and that host bypass is
 * a pure delay of the reported latency fed by the audio seen during active processing. Each test
 * builds processors with makePrepared and drives them through render or by calling processBlock
 * and processBlockBypassed directly.
 */
#include "support/ProcessorFixture.h"

using namespace ferrovox;
using namespace ferrovox::test;

TEST (ProcessorFrame, LatencyAndOversampledSection)
{
    struct Case
    {
        double rate;
        int block;
        int latency;
        double oversampledRate;
        int oversampledBlock;
    };

    // In every row the oversampled rate and block are four times the host's, e.g. 44100 × 4 =
    // 176400 and 512 × 4 = 2048, while the latency in host samples grows with the rate.
    const Case cases[] = {
        { 44100.0, 512, 88, 176400.0, 2048 },
        { 48000.0, 256, 96, 192000.0, 1024 },
        { 96000.0, 128, 192, 384000.0, 512 },
    };

    for (const auto& c : cases)
    {
        auto processor = makePrepared (c.rate, c.block);
        // Streaming the rate into the message tells which row failed.
        EXPECT_EQ (processor->getLatencySamples(), c.latency) << c.rate;
        EXPECT_DOUBLE_EQ (processor->getOversampledRate(), c.oversampledRate);
        EXPECT_EQ (processor->getOversampledBlockSize(), c.oversampledBlock);
    }
}

TEST (ProcessorFrame, InputAndOutputGainStaging)
{
    constexpr double rate = 48000.0;
    auto processor = makePrepared (rate, 512);
    setNeutral (*processor);
    setPlain (*processor, "input", -12.0f);
    setPlain (*processor, "output", 6.0f);

    // One second of a 200 Hz sine at 0.5 in stereo; measuring only from sample 24000 keeps the
    // latency and any settling out of the window.
    const auto in = makeSine (2, 48000, rate, 200.0, 0.5f);
    const auto out = render (*processor, in, 512);

    // Steady state over the last half second: -12 dB + 6 dB = -6 dB overall.
    const float expected = in.getRMSLevel (0, 24000, 24000) * juce::Decibels::decibelsToGain (-6.0f);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_NEAR (out.getRMSLevel (ch, 24000, 24000), expected, expected * 1.0e-3f);
}

TEST (ProcessorFrame, OutputGainIsAppliedBeforeTheLimiter)
{
    constexpr double rate = 48000.0;
    auto processor = makePrepared (rate, 512);
    setNeutral (*processor);
    setPlain (*processor, "output", 6.0f);

    // A 0.9 sine raised 6 dB would peak near 1.8, so a peak between 0.94 and 0.95 shows the boost
    // reaches a stage after it that holds peaks to 0.95.
    const auto out = render (*processor, makeSine (2, 48000, rate, 200.0, 0.9f), 512);
    const float peak = out.getMagnitude (24000, 24000);
    EXPECT_LE (peak, 0.95f * 1.0001f);
    EXPECT_GT (peak, 0.94f);
}

TEST (ProcessorFrame, ParameterChangeIsAStepAtTheNextBlock)
{
    // Two instances play the same tone; one turns its output down 6 dB at a block boundary. The
    // ratio of their outputs is 1 up to the step and the full new gain from its first sample on.
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    auto steady = makePrepared (rate, block);
    auto changed = makePrepared (rate, block);
    setNeutral (*steady);
    setNeutral (*changed);
    const int delay = changed->getLatencySamples() - 1; // the limiter's window
    constexpr int changeBlock = 40;

    const auto tone = makeSine (2, block * 50, rate, 1000.0, 0.25f);
    const auto reference = render (*steady, tone, block);
    const auto out = render (*changed, tone, block, [&] (int index) {
        if (index == changeBlock)
            setPlain (*changed, "output", -6.0f);
    });

    // With block 256 and the change before block 40, the step is expected at 40 × 256 = 10240
    // samples plus the delay.
    const int stepAt = changeBlock * block + delay;
    const float newGain = juce::Decibels::decibelsToGain (-6.0f);
    for (int i = stepAt - block; i < stepAt + block; ++i)
    {
        // Samples near a zero crossing are skipped because dividing by them would blow the ratio
        // up.
        if (std::abs (reference.getSample (0, i)) < 0.01f)
            continue;
        const float ratio = out.getSample (0, i) / reference.getSample (0, i);
        ASSERT_NEAR (ratio, i < stepAt ? 1.0f : newGain, 1.0e-4f) << "sample " << i - stepAt << " from the step";
    }
}

TEST (ProcessorFrame, HostBypassDelaysByTheReportedLatency)
{
    for (int channels : { 1, 2 })
    {
        auto processor = makePrepared (44100.0, 128, channels);
        const int latency = processor->getLatencySamples();
        juce::AudioBuffer<float> in (channels, 1000);
        juce::Random random (7);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < in.getNumSamples(); ++i)
                in.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

        juce::AudioBuffer<float> out (in);
        juce::MidiBuffer midi;
        for (int start = 0; start < out.getNumSamples(); start += 100)
        {
            // Views 100 samples of out in place, without copying, so the bypass delay must carry
            // across block edges; std::min would shorten a final partial block, though 1000
            // divides evenly here.
            juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), channels, start,
                                            std::min (100, out.getNumSamples() - start));
            processor->processBlockBypassed (block, midi);
        }

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_EQ (out.getSample (ch, i), i < latency ? 0.0f : in.getSample (ch, i - latency))
                    << "channels " << channels << " sample " << i;
    }
}

TEST (ProcessorFrame, BypassContinuesFromTheLatestInput)
{
    auto processor = makePrepared (44100.0, 128);
    const int latency = processor->getLatencySamples();
    juce::MidiBuffer midi;

    // Active processing keeps feeding the bypass line, so bypass starts with real audio.
    auto active = makeConstant (2, 128, 0.5f);
    // Four blocks of 128 samples at 0.5 fill the bypass delay line with that constant.
    for (int i = 0; i < 4; ++i)
    {
        // Each pass works on a copy because processBlock overwrites its buffer.
        auto block = active;
        processor->processBlock (block, midi);
    }

    auto bypassed = makeConstant (2, 128, -0.25f);
    processor->processBlockBypassed (bypassed, midi);
    // The first latency samples come out of the line filled during active processing; from sample
    // latency on, the new input -0.25 appears.
    EXPECT_EQ (bypassed.getSample (0, 0), 0.5f);
    EXPECT_EQ (bypassed.getSample (1, latency - 1), 0.5f);
    EXPECT_EQ (bypassed.getSample (1, latency), -0.25f);
}
