// Properties of the whole chain through the processor.

#include "support/ProcessorFixture.h"

using namespace ferrovox;
using namespace ferrovox::test;

namespace
{
using Settings = PlainSettings;

const Settings kSettings[] = {
    { 0, 0.25f, 0, 0, 0.5f, 0.03f, 0, 0.05f, 1, 1 },      // defaults
    { 12, 1, 0.5f, 6, 1, 1, 2, 1, 1, 0 },                 // everything up
    { 12, 1, -0.5f, 6, 0, 0, 1, 0, 0, 2 },
    { -12, 0, 0, 6, 0.5f, 0.5f, 0, 1, 1, 0 },             // tape off, heavy flutter and hiss
    { 6, 0.01f, 0.2f, 6, 0.8f, 0.01f, 2, 0.01f, 0, 1 },   // smallest engaged values
};

juce::AudioBuffer<float> loudProgramme (int channels, int numSamples, float peak)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    juce::Random random (5);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < numSamples; ++i)
        {
            const float burst = (i / 2000) % 2 == 0 ? 1.0f : 0.05f;
            buffer.setSample (ch, i, peak * burst * (0.6f * std::sin (0.02f * (float) i) + 0.4f * (random.nextFloat() * 2.0f - 1.0f)));
        }
    return buffer;
}
} // namespace

TEST (Chain, QuietSignalsAtFullDriveFollowTheTapesLawAllTheWayDown)
{
    // At drive 1 and bias 0 the output is the tape's magnetisation, which for quiet signals grows
    // with the square of the level: 40 dB less out for 20 dB less in. A 1 kHz sine at -80 dBFS
    // keeps to that law as one at -60 dBFS does, rather than being bent by the curve's rounding.
    const auto levelOut = [] (float dbfs) {
        auto processor = makePrepared (48000.0, 512);
        setNeutral (*processor);
        setPlain (*processor, "drive", 1.0f);
        juce::AudioBuffer<float> sine (2, 48000);
        const auto amplitude = juce::Decibels::decibelsToGain (dbfs);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < sine.getNumSamples(); ++i)
                sine.setSample (ch, i, amplitude * std::sin (juce::MathConstants<float>::twoPi * 1000.0f * (float) i / 48000.0f));
        const auto out = render (*processor, sine, 512);
        return juce::Decibels::gainToDecibels (out.getRMSLevel (0, 24000, 24000), -400.0f);
    };

    const auto at40 = levelOut (-40.0f), at60 = levelOut (-60.0f), at80 = levelOut (-80.0f);
    EXPECT_NEAR (at40 - at60, 40.0f, 0.5f) << at40 << " and " << at60 << " dBFS";
    EXPECT_NEAR (at60 - at80, 40.0f, 0.5f) << at60 << " and " << at80 << " dBFS";
}

TEST (Chain, OutputNeverExceedsTheCeiling)
{
    const float peak = juce::Decibels::decibelsToGain (24.0f);
    for (double rate : { 44100.0, 96000.0 })
        for (int channels : { 1, 2 })
            for (const auto& settings : kSettings)
            {
                auto processor = makePrepared (rate, 512, channels);
                settings.applyTo (*processor);
                const auto out = render (*processor, loudProgramme (channels, 20000, peak), 512);
                EXPECT_LE (out.getMagnitude (0, out.getNumSamples()), 0.95f * 1.00001f)
                    << rate << " Hz, " << channels << " channels, drive " << settings.drive;
            }
}

TEST (Chain, MonoEqualsTheLeftOfStereoWithEqualChannels)
{
    // Without bias (which gives silence a side component) and without hiss (random), a mono
    // instance and a stereo instance fed the same signal twice agree sample for sample. The right
    // channel's flutter runs at other phases, and the limiter's gain and the automatic gain are
    // shared by both channels, so with flutter on the property holds with the limiter idle and
    // automatic gain off.
    struct Case
    {
        Settings settings;
        float level;
    };
    const Case cases[] = {
        { { 3, 0.8f, 0, -2, 0.7f, 0, 2, 0, 1, 0 }, 2.0f },
        { { 3, 0.8f, 0, -8, 0.7f, 0.4f, 0, 0, 0, 2 }, 0.3f },
    };

    for (const auto& c : cases)
    {
        auto mono = makePrepared (48000.0, 256, 1);
        auto stereo = makePrepared (48000.0, 256, 2);
        c.settings.applyTo (*mono);
        c.settings.applyTo (*stereo);

        auto signal = loudProgramme (1, 12000, c.level);
        juce::AudioBuffer<float> twice (2, signal.getNumSamples());
        twice.copyFrom (0, 0, signal, 0, 0, signal.getNumSamples());
        twice.copyFrom (1, 0, signal, 0, 0, signal.getNumSamples());

        const auto m = render (*mono, signal, 256);
        const auto s = render (*stereo, twice, 256);
        for (int i = 0; i < m.getNumSamples(); ++i)
            ASSERT_EQ (m.getSample (0, i), s.getSample (0, i)) << "level " << c.level << ", sample " << i;
    }
}

TEST (Chain, DriveBelowOnePercentBypassesTheTapeButNotTheWarmthShelf)
{
    // At drive 0 a low tone is lifted 2 dB by warmth 1 (150 Hz corner at 7.5 ips), whatever the
    // tape type; the tape stage would add its head bump and saturation. The AC coupling always
    // takes its small share of 30 Hz.
    auto levelAt = [] (float drive, float warmth, float tapetype) {
        auto processor = makePrepared (44100.0, 512);
        setNeutral (*processor);
        setPlain (*processor, "drive", drive);
        setPlain (*processor, "warmth", warmth);
        setPlain (*processor, "tapetype", tapetype);
        setPlain (*processor, "tapespeed", 0);
        const auto out = render (*processor, makeSine (2, 44100, 44100.0, 30.0, 0.1f), 512);
        return juce::Decibels::gainToDecibels (out.getRMSLevel (0, 22050, 22050) / (0.1f / std::sqrt (2.0f)))
             - (float) acCouplingDb (44100.0, 30.0);
    };

    EXPECT_NEAR (levelAt (0.0f, 1.0f, 2), 2.0f, 0.1f);
    EXPECT_NEAR (levelAt (0.0f, 1.0f, 0), 2.0f, 0.1f);
    EXPECT_NEAR (levelAt (0.0f, 0.5f, 2), 0.0f, 0.02f);
    // Engaged at the smallest step: make-up 1 + 0.004 and the 911 head bump (+2 dB).
    EXPECT_NEAR (levelAt (0.01f, 0.5f, 2), 2.0f + juce::Decibels::gainToDecibels (1.004f), 0.15f);
}

TEST (Chain, FlutterAndHissSwitchOffEntirelyAtZero)
{
    // Hiss 0 and flutter 0: two instances produce identical output. At the smallest step the hiss
    // generators (seeded differently per instance) make them differ.
    for (const auto& [hiss, equal] : { std::pair { 0.0f, true }, std::pair { 0.01f, false } })
    {
        auto a = makePrepared (44100.0, 256);
        auto b = makePrepared (44100.0, 256);
        for (auto* p : { a.get(), b.get() })
        {
            setPlain (*p, "hiss", hiss);
            setPlain (*p, "flutter", 0.0f);
        }
        const auto signal = loudProgramme (2, 4096, 0.5f);
        const auto outA = render (*a, signal, 256);
        const auto outB = render (*b, signal, 256);
        bool same = true;
        for (int i = 0; i < outA.getNumSamples() && same; ++i)
            same = outA.getSample (0, i) == outB.getSample (0, i);
        EXPECT_EQ (same, equal) << hiss;
    }

    // Flutter 0.01 already delays the signal by its centre (about 1.2 samples).
    auto still = makePrepared (44100.0, 256);
    auto moving = makePrepared (44100.0, 256);
    for (auto* p : { still.get(), moving.get() })
        setNeutral (*p);
    setPlain (*moving, "flutter", 0.01f);
    const auto signal = makeSine (2, 4096, 44100.0, 3000.0, 0.5f);
    const auto a = render (*still, signal, 256);
    const auto b = render (*moving, signal, 256);
    EXPECT_GT (std::abs (a.getSample (0, 3000) - b.getSample (0, 3000)), 0.05f);
}

TEST (Chain, ReleaseAndPrepareStartFromTheSameState)
{
    // releaseResources then prepareToPlay, or a second prepareToPlay, gives the same output as
    // a fresh instance (hiss off: it reseeds randomly).
    auto fresh = makePrepared (48000.0, 512);
    auto reused = makePrepared (48000.0, 512);
    for (auto* p : { fresh.get(), reused.get() })
        setPlain (*p, "hiss", 0.0f);

    const auto signal = loudProgramme (2, 6000, 1.5f);
    render (*reused, signal, 512);
    reused->releaseResources();
    reused->prepareToPlay (48000.0, 512);

    const auto a = render (*fresh, signal, 512);
    const auto b = render (*reused, signal, 512);
    for (int i = 0; i < a.getNumSamples(); ++i)
        ASSERT_EQ (a.getSample (1, i), b.getSample (1, i)) << i;
}

TEST (Chain, BlockLongerThanAnnouncedRunsAsPiecesOfTheAnnouncedSize)
{
    // Announced 64, sent 200: the processor must not write past its buffers, and its output is
    // that of the same signal sent as 64, 64, 64 and 8.
    const Settings settings { 3, 0.8f, 0.2f, 0, 0.7f, 0.4f, 1, 0, 1, 1 }; // hiss 0: no random seed
    for (int channels : { 1, 2 })
    {
        const auto signal = loudProgramme (channels, 2000, 1.0f);

        auto longBlocks = makePrepared (48000.0, 64, channels);
        settings.applyTo (*longBlocks);
        const auto out = render (*longBlocks, signal, 200);

        auto pieces = makePrepared (48000.0, 64, channels);
        settings.applyTo (*pieces);
        juce::AudioBuffer<float> expected (signal);
        juce::MidiBuffer midi;
        for (int start = 0; start < signal.getNumSamples(); start += 200)
            for (int piece = start; piece < start + 200; piece += 64)
            {
                juce::AudioBuffer<float> block (expected.getArrayOfWritePointers(), channels, piece,
                                                std::min (64, start + 200 - piece));
                pieces->processBlock (block, midi);
            }

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < signal.getNumSamples(); ++i)
                ASSERT_EQ (out.getSample (ch, i), expected.getSample (ch, i)) << channels << " channels, sample " << i;
    }
}
