// processBlock never allocates, takes no lock and makes no system call: not on the blocks that
// redesign filters, not when stages switch on and off, in mono or in stereo, while the host
// automates every parameter and the editor reads the meter feed on other threads.

#include "AllocationCounter.h"
#include "support/ConcurrentActors.h"
#include "RealtimeWatch.h"

#include <fcntl.h>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>

using namespace ferrovox;
using namespace ferrovox::test;

namespace
{
// Every redesign path (warmth shelf, speed, tape type, drive and warmth of the emphasis) and
// every stage switching on and off.
const PlainSettings kSchedule[] = {
    { 0, 0.25f, 0, 0, 0.5f, 0.03f, 0, 0.05f, 1, 1 }, { 3, 0.26f, 0.1f, -2, 0.51f, 0.03f, 0, 0.05f, 1, 1 },
    { 3, 0.26f, 0.1f, -2, 0.51f, 0.03f, 1, 0.05f, 1, 1 }, { 3, 0.26f, 0.1f, -2, 0.51f, 0.03f, 2, 0.05f, 1, 0 },
    { 3, 0.0f, 0.1f, -2, 0.9f, 0.0f, 2, 0.0f, 0, 2 },     { 3, 0.01f, -0.5f, 6, 0.0f, 0.01f, 2, 0.01f, 1, 2 },
    { 12, 1.0f, 0.5f, 6, 1.0f, 1.0f, 0, 1.0f, 0, 0 },     { -12, 0.5f, 0, -24, 0.3f, 0.5f, 1, 0.3f, 1, 1 },
};

} // namespace

TEST (RealtimeSafety, TheCounterSeesAllocations)
{
    // Allocations that escape (so the compiler cannot elide them), through new, the C allocator
    // and a container.
    static float* volatile escapedBlock;
    static void* volatile escapedRaw;
    AllocationCounter counter;
    escapedBlock = new float[16];
    escapedRaw = std::malloc (8);
    juce::HeapBlock<float> heap (32);
    heap[0] = 1.0f;
    EXPECT_EQ (counter.count(), 3);
    delete[] escapedBlock;
    std::free (escapedRaw);
}

TEST (RealtimeSafety, TheWatchSeesLocksAndSystemCalls)
{
    std::string whyNot;
    long long locks = 0, systemCalls = 0;
    int first = -1;
    const bool watched = WatchedThread::run (
        [&] {
            static std::mutex mutex;
            SystemCallCounter calls;
            LockCounter counter;
            {
                const std::lock_guard<std::mutex> lock (mutex);
            }
            const int fd = ::open ("/dev/null", O_WRONLY);
            ::close (fd);
            locks = counter.count();
            systemCalls = calls.count();
            first = calls.first();
        },
        whyNot);

    EXPECT_EQ (locks, 1);
    if (! watched)
        GTEST_SKIP() << "system calls are not watched here: " << whyNot;
    EXPECT_EQ (systemCalls, 2);
    EXPECT_EQ (first, SYS_openat);
}

TEST (RealtimeSafety, ProcessBlockNeverAllocatesLocksOrCallsTheSystem)
{
    struct Findings
    {
        long long allocations = 0, locks = 0, systemCalls = 0;
        int firstSystemCall = -1;
        juce::String where;

        void add (long long a, long long l, const SystemCallCounter& calls, const juce::String& place)
        {
            if ((a != 0 || l != 0 || calls.count() != 0) && where.isEmpty())
                where = place;
            if (firstSystemCall < 0)
                firstSystemCall = calls.first();
            allocations += a;
            locks += l;
            systemCalls += calls.count();
        }
    };

    for (double rate : { 44100.0, 96000.0 })
        for (int channels : { 1, 2 })
        {
            const auto layout = juce::String (rate) + " Hz, " + juce::String (channels) + " channels";
            auto processor = makePrepared (rate, 512, channels);
            auto signal = makeSine (channels, 512, rate, 440.0, 1.5f);
            auto longSignal = makeSine (channels, 1300, rate, 440.0, 1.5f);
            juce::MidiBuffer midi;
            Findings findings;

            // Counts what one call makes; everything else on the watched thread is free to
            // allocate, lock and call the system.
            const auto watch = [&] (const juce::String& place, auto&& call) {
                SystemCallCounter calls;
                LockCounter locks;
                AllocationCounter allocations;
                call();
                findings.add (allocations.count(), locks.count(), calls, place);
            };

            std::string whyNot;
            bool watched = false;
            {
                Actor editor ([&] (int) { readWholeFeed (processor->getMeterFeed()); });
                Actor automation ([&] (int round) { automateEveryParameter (*processor, round); });

                watched = WatchedThread::run (
                    [&] {
                        for (int round = 0; round < 3; ++round)
                            for (size_t step = 0; step < std::size (kSchedule); ++step)
                            {
                                // Every redesign path at a block boundary, on top of the automation.
                                kSchedule[step].applyTo (*processor);
                                for (int block = 0; block < 3; ++block)
                                {
                                    // Short and full blocks alike.
                                    juce::AudioBuffer<float> buffer (signal.getArrayOfWritePointers(), channels, 0,
                                                                     block == 1 ? 100 : 512);
                                    watch ("block " + juce::String (block) + " of setting " + juce::String (step),
                                           [&] { processor->processBlock (buffer, midi); });
                                }
                            }

                        // A block longer than announced, which runs in pieces, and the host's bypass.
                        watch ("a long block", [&] { processor->processBlock (longSignal, midi); });
                        watch ("bypass", [&] { processor->processBlockBypassed (signal, midi); });
                    },
                    whyNot);

                EXPECT_GT (automation.roundsDone(), 0);
                EXPECT_GT (editor.roundsDone(), 0);
            }

            EXPECT_EQ (findings.allocations, 0) << layout << ", first in " << findings.where;
            EXPECT_EQ (findings.locks, 0) << layout << ", first in " << findings.where;
            EXPECT_EQ (findings.systemCalls, 0) << layout << ", first in " << findings.where << ": system call "
                                                << findings.firstSystemCall;
            if (! watched)
                std::cout << "system calls not watched: " << whyNot << "\n";
        }
}
