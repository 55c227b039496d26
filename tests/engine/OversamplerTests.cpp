#include "engine/Oversampler.h"

#include <gtest/gtest.h>

using namespace ferrovox;

TEST (Oversampler, MatchesJuceOversamplingSampleForSample)
{
    // JUCE's four-times polyphase IIR oversampler at maximum quality, without integer latency:
    // ours must give the same bits up and down, over blocks of changing size, including the
    // quiet tails where both snap tiny filter states to zero.
    for (int channels : { 1, 2 })
    {
        juce::dsp::Oversampling<float> juceOversampler ((size_t) channels, 2,
                                                        juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
        juceOversampler.initProcessing (512);
        Oversampler ours;
        ours.prepare (channels, 512);

        juce::Random random (42);
        const int sizes[] = { 512, 1, 37, 256, 512, 100, 3 };
        for (int round = 0; round < 30; ++round)
        {
            const int n = sizes[round % 7];
            const float level = round < 20 ? 1.0f : 0.0f; // then silence: the states decay and snap
            juce::AudioBuffer<float> a (channels, n), b (channels, n);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                    a.setSample (ch, i, level * (random.nextFloat() * 2.0f - 1.0f));
            b.makeCopyOf (a);

            juce::dsp::AudioBlock<float> blockA (a), blockB (b);
            auto upA = juceOversampler.processSamplesUp (blockA);
            auto upB = ours.processSamplesUp (blockB);
            ASSERT_EQ (upA.getNumSamples(), upB.getNumSamples());
            for (int ch = 0; ch < channels; ++ch)
                for (size_t i = 0; i < upA.getNumSamples(); ++i)
                {
                    ASSERT_EQ (upA.getSample (ch, (int) i), upB.getSample (ch, (int) i)) << channels << " " << round << " " << i;
                    // Something for the way down that is not just the upsampled signal.
                    const float bent = std::tanh (3.0f * upA.getSample (ch, (int) i));
                    upA.setSample (ch, (int) i, bent);
                    upB.setSample (ch, (int) i, bent);
                }

            juceOversampler.processSamplesDown (blockA);
            ours.processSamplesDown (blockB);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << channels << " " << round << " " << i;
        }
    }
}
