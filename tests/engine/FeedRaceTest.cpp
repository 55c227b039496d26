// Built with ThreadSanitizer: the audio thread runs blocks while another thread reads every
// value of the meter feed the way the editor does.

#include "ProcessorFixture.h"

#include <atomic>
#include <thread>

using namespace ferrovox;
using namespace ferrovox::test;

TEST (FeedRace, ReaderAndAudioThreadShareTheFeedCleanly)
{
    auto processor = makePrepared (48000.0, 256);
    const auto& feed = processor->getMeterFeed();
    std::atomic<bool> done { false };
    std::atomic<int> reads { 0 };

    std::thread reader ([&] {
        float sink = 0.0f;
        while (! done.load())
        {
            sink += feed.inputLevel.load() + feed.outputLevel.load() + feed.correlation.load();

            const int scopePos = feed.scopeWritePos.load();
            for (int i = 0; i < MeterFeed::scopeSize; ++i)
            {
                const auto index = (size_t) ((scopePos + i) % MeterFeed::scopeSize);
                sink += feed.scopeInput[index].load (std::memory_order_relaxed)
                      - feed.scopeOutput[index].load (std::memory_order_relaxed);
            }

            const int xyPos = feed.xyWritePos.load();
            for (int i = 0; i < MeterFeed::xySize; ++i)
            {
                const auto index = (size_t) ((xyPos + i) % MeterFeed::xySize);
                sink += feed.xyBufferL[index].load (std::memory_order_relaxed)
                      * feed.xyBufferR[index].load (std::memory_order_relaxed);
            }

            if (feed.spectrumReady.load())
                for (const auto& bin : feed.spectrum)
                    sink += bin.load (std::memory_order_relaxed);

            reads.fetch_add (1);
        }
        EXPECT_TRUE (std::isfinite (sink));
    });

    std::thread audio ([&] {
        auto signal = makeSine (2, 256, 48000.0, 997.0, 0.7f);
        juce::MidiBuffer midi;
        for (int block = 0; block < 400 || reads.load() < 20; ++block)
        {
            auto buffer = signal;
            processor->processBlock (buffer, midi);
        }
        done = true;
    });

    audio.join();
    reader.join();
    EXPECT_GE (reads.load(), 20);
    EXPECT_TRUE (feed.spectrumReady.load());
}
