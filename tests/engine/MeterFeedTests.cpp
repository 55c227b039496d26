/*
 * Checks the level, correlation, spectrum and ring-buffer outputs of MeterFeed, either by driving
 * a prepared processor through the fixture or by calling writeInput and writeOutput on a bare
 * feed. The ring tests call writeInput before writeOutput for each block, and check how the output
 * rings line up with where the input was written. The spectrum tests check when a frame becomes
 * ready and how large a bin-centred sine reads. They also compare MagnitudeTransform with
 * juce::dsp::FFT on the same data.
 */
#include "support/ProcessorFixture.h"

#include "engine/MeterFeed.h"

using namespace ferrovox;
using namespace ferrovox::test;

TEST (MeterFeed, SineLevelsAndCorrelationThroughTheProcessor)
{
    auto processor = makePrepared (48000.0, 480);
    setNeutral (*processor);
    render (*processor, makeSine (2, 48000, 48000.0, 1000.0, 0.5f), 480);

    const auto& feed = processor->getMeterFeed();
    // The RMS of a 0.5 sine is 0.5 / sqrt 2, about 0.3536. The output is allowed a looser bound
    // than the input.
    EXPECT_NEAR (feed.inputLevel.load(), 0.5f / std::sqrt (2.0f), 1.0e-4f);
    EXPECT_NEAR (feed.outputLevel.load(), 0.5f / std::sqrt (2.0f), 2.0e-3f);
    EXPECT_NEAR (feed.correlation.load(), 1.0f, 1.0e-6f);
}

TEST (MeterFeed, CorrelationOfOppositeChannelsAndOfSilence)
{
    MeterFeed feed;
    std::vector<float> left (256), right (256);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = std::sin (0.1f * (float) i);
        // Right is the exact negative of left, so the expected correlation is -1.
        right[i] = -left[i];
    }
    feed.writeInput (left.data(), right.data(), 256);
    feed.writeOutput (left.data(), right.data(), 256);
    EXPECT_NEAR (feed.correlation.load(), -1.0f, 1.0e-6f);

    std::vector<float> silence (256, 0.0f);
    // Silence on both channels has no energy to correlate, so the earlier -1 is expected to stay
    // while both levels drop to zero.
    feed.writeInput (silence.data(), silence.data(), 256);
    feed.writeOutput (silence.data(), silence.data(), 256);
    EXPECT_NEAR (feed.correlation.load(), -1.0f, 1.0e-6f); // kept
    EXPECT_EQ (feed.inputLevel.load(), 0.0f);
    EXPECT_EQ (feed.outputLevel.load(), 0.0f);
}

TEST (MeterFeed, SpectrumFrameCompletesInsideTheSixthHundredSampleBlock)
{
    MeterFeed feed;
    std::vector<float> block (100, 0.1f);
    // Five blocks make 500 samples, short of the 512 a frame takes. The sixth block brings the
    // total to 600 and completes it.
    for (int i = 0; i < 5; ++i)
    {
        feed.writeOutput (block.data(), block.data(), 100);
        EXPECT_FALSE (feed.spectrumReady.load()) << i;
    }
    feed.writeOutput (block.data(), block.data(), 100);
    EXPECT_TRUE (feed.spectrumReady.load());
}

TEST (MeterFeed, BinCentredSineShowsAQuarterOfItsAmplitude)
{
    // Window mean 0.5, transform gain 256, divided by 512.
    for (const auto& [bin, amplitude] : { std::pair { 10, 0.8f }, std::pair { 64, 0.25f } })
    {
        MeterFeed feed;
        std::vector<float> sine (512);
        for (int i = 0; i < 512; ++i)
            sine[(size_t) i] = amplitude * std::sin (juce::MathConstants<float>::twoPi * (float) (bin * i) / 512.0f);
        feed.writeOutput (sine.data(), sine.data(), 512);

        // For bin 10 at amplitude 0.8 the expected value is 0.25 x 0.8 = 0.2, within 0.008. Five
        // bins away must stay below 1% of the amplitude.
        EXPECT_NEAR (feed.spectrum[(size_t) bin].load(), 0.25f * amplitude, 0.01f * amplitude);
        EXPECT_LT (feed.spectrum[(size_t) bin + 5].load(), 0.01f * amplitude);
    }
}

TEST (MeterFeed, LongBlockLeavesBothScopeRingsAligned)
{
    MeterFeed feed;
    std::vector<float> input (4096), output (4096);
    for (size_t i = 0; i < input.size(); ++i)
    {
        input[i] = (float) i;
        output[i] = -(float) i;
    }
    feed.writeInput (input.data(), input.data(), 4096);
    feed.writeOutput (output.data(), output.data(), 4096);

    // 4096 is a multiple of both 1024 and 2048, so both write positions wrap back to 0. The scope
    // rings then hold the last 1024 samples, 3072 to 4095.
    EXPECT_EQ (feed.scopeWritePos.load(), 0);
    EXPECT_EQ (feed.xyWritePos.load(), 0);
    for (int j = 0; j < 1024; ++j)
    {
        ASSERT_EQ (feed.scopeInput[(size_t) j].load(), (float) (3072 + j));
        ASSERT_EQ (feed.scopeOutput[(size_t) j].load(), -(float) (3072 + j));
    }
    // The last XY slot holds output sample 4095, negated, so the XY ring takes the output and not
    // the input.
    EXPECT_EQ (feed.xyBufferL[2047].load(), -4095.0f);
}

TEST (MeterFeed, OutputRingsFollowTheInputPositions)
{
    // Blocks of 100 with left i and right 0.5 - i: the output of each block lands where its
    // input went, and each XY ring advances on its own holding its own channel.
    MeterFeed feed;
    std::vector<float> left (100), right (100);
    const auto writeBlocks = [&] (int from, int to)
    {
        for (int block = from; block < to; ++block)
        {
            for (int i = 0; i < 100; ++i)
            {
                left[(size_t) i] = (float) (block * 100 + i);
                right[(size_t) i] = 0.5f - left[(size_t) i];
            }
            feed.writeInput (left.data(), right.data(), 100);
            feed.writeOutput (left.data(), right.data(), 100);
        }
    };

    writeBlocks (0, 12);
    // 1200 mod 1024 = 176 for the scope ring. The 2048-long XY ring has not wrapped yet, so its
    // position is 1200.
    EXPECT_EQ (feed.scopeWritePos.load(), 1200 % 1024);
    EXPECT_EQ (feed.xyWritePos.load(), 1200);
    // One slot behind the write position, wrapped, holds the newest sample, index 1199.
    const int newest = (feed.scopeWritePos.load() + 1023) % 1024;
    // The expected 0.25 is (1199 + (0.5 - 1199)) / 2, the mean of left and right.
    EXPECT_EQ (feed.scopeInput[(size_t) newest].load(), 0.25f);
    EXPECT_EQ (feed.scopeOutput[(size_t) newest].load(), feed.scopeInput[(size_t) newest].load());
    for (int j = 0; j < 1200; ++j)
    {
        ASSERT_EQ (feed.xyBufferL[(size_t) j].load(), (float) j) << j;
        ASSERT_EQ (feed.xyBufferR[(size_t) j].load(), 0.5f - (float) j) << j;
    }

    // 2100 samples: the ring wraps, 2048 .. 2099 now sit at 0 .. 51.
    writeBlocks (12, 21);
    EXPECT_EQ (feed.xyWritePos.load(), 2100 - 2048);
    EXPECT_EQ (feed.xyBufferL[51].load(), 2099.0f);
    EXPECT_EQ (feed.xyBufferR[51].load(), 0.5f - 2099.0f);
    // Slot 52 has not been reached on the second lap, so it still holds sample 52 from the first.
    EXPECT_EQ (feed.xyBufferR[52].load(), 0.5f - 52.0f);
}

TEST (MeterFeed, MonoInstanceFeedsTheLeftIntoTheRightRing)
{
    // The third argument makes a one-channel instance.
    auto processor = makePrepared (44100.0, 256, 1);
    setNeutral (*processor);
    render (*processor, makeSine (1, 4096, 44100.0, 440.0, 0.4f), 256);

    const auto& feed = processor->getMeterFeed();
    for (size_t i = 0; i < 2048; ++i)
        ASSERT_EQ (feed.xyBufferL[i].load(), feed.xyBufferR[i].load());
    EXPECT_NEAR (feed.correlation.load(), 1.0f, 1.0e-6f);
    // 0.4 / sqrt 2 is about 0.283.
    EXPECT_NEAR (feed.inputLevel.load(), 0.4f / std::sqrt (2.0f), 2.0e-3f);
}

TEST (MeterFeed, SpectrumTransformAgreesWithJuceFft)
{
    // Order 9 is 512 points. JUCE's frequency-only transform works in place on 1024 floats, twice
    // the transform size.
    juce::dsp::FFT reference (9);
    MagnitudeTransform ours;
    std::array<float, 1024> a {}, b {};
    juce::Random random (9);
    for (int i = 0; i < 512; ++i)
        a[(size_t) i] = b[(size_t) i] = random.nextFloat() * 2.0f - 1.0f + 0.3f * std::sin (0.2f * (float) i);

    reference.performFrequencyOnlyForwardTransform (a.data(), false);
    ours.perform (b.data());
    for (size_t k = 0; k < 512; ++k)
        ASSERT_NEAR (b[k], a[k], 1.0e-4f * std::max (1.0f, a[k])) << k;
}
