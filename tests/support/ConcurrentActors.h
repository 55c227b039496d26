#pragma once

// The other threads around a processor in a session: the editor reading the meter feed, and the
// host automating every parameter.

#include "ProcessorFixture.h"

#include <atomic>
#include <thread>

namespace ferrovox::test
{

/** Reads every value of the feed once, the way the editor's instruments do; the sum keeps the
    reads from being optimised away. */
inline float readWholeFeed (const MeterFeed& feed)
{
    float sink = feed.inputLevel.load() + feed.outputLevel.load() + feed.correlation.load();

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

    return sink;
}

/** Runs `action (round)` on a thread of its own, round after round, until destroyed. */
class Actor
{
public:
    template <typename Action>
    explicit Actor (Action action)
        : thread ([this, action] {
              for (int round = 0; ! stopping.load(); ++round)
              {
                  action (round);
                  rounds.fetch_add (1);
                  std::this_thread::yield();
              }
          })
    {
    }

    ~Actor()
    {
        stopping = true;
        thread.join();
    }

    int roundsDone() const noexcept { return rounds.load(); }

private:
    std::atomic<bool> stopping { false };
    std::atomic<int> rounds { 0 };
    std::thread thread;
};

/** Moves every parameter to a new value each round, as host automation does: each one through
    its whole range, at a different pace, so that switches and continuous values change in every
    combination. */
inline void automateEveryParameter (FerrovoxAudioProcessor& processor, int round)
{
    int pace = 3;
    for (auto* parameter : processor.getParameters())
    {
        const int steps = parameter->getNumSteps() > 32 ? 16 : juce::jmax (2, parameter->getNumSteps());
        const auto position = (float) ((round / pace) % steps) / (float) (steps - 1);
        parameter->setValueNotifyingHost (position);
        pace += 2;
    }
}

} // namespace ferrovox::test
