// Built with ThreadSanitizer: the audio thread runs blocks while another thread reads every
// value of the meter feed the way the editor does and a third automates every parameter.

#include "support/ConcurrentActors.h"

using namespace ferrovox;
using namespace ferrovox::test;

TEST (FeedRace, ReaderAutomationAndAudioThreadShareTheProcessorCleanly)
{
    auto processor = makePrepared (48000.0, 256);
    const auto& feed = processor->getMeterFeed();
    float sink = 0.0f;

    {
        Actor reader ([&] (int) { sink += readWholeFeed (feed); });
        Actor automation ([&] (int round) { automateEveryParameter (*processor, round); });

        std::thread audio ([&] {
            auto signal = makeSine (2, 256, 48000.0, 997.0, 0.7f);
            juce::MidiBuffer midi;
            for (int block = 0; block < 400 || reader.roundsDone() < 20 || automation.roundsDone() < 20; ++block)
            {
                auto buffer = signal;
                processor->processBlock (buffer, midi);
            }
        });
        audio.join();
    }

    EXPECT_TRUE (std::isfinite (sink));
    EXPECT_TRUE (feed.spectrumReady.load());
}
