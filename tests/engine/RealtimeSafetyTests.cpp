// processBlock never allocates: not on the blocks that redesign filters, not when stages switch
// on and off, in mono or in stereo.

#include "AllocationCounter.h"
#include "ProcessorFixture.h"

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

TEST (RealtimeSafety, ProcessBlockNeverAllocates)
{
    for (double rate : { 44100.0, 96000.0 })
        for (int channels : { 1, 2 })
        {
            auto processor = makePrepared (rate, 512, channels);
            auto signal = makeSine (channels, 512, rate, 440.0, 1.5f);
            juce::MidiBuffer midi;

            for (int round = 0; round < 3; ++round)
                for (const auto& setting : kSchedule)
                {
                    setting.applyTo (*processor);
                    for (int block = 0; block < 3; ++block)
                    {
                        // Short and full blocks alike.
                        juce::AudioBuffer<float> buffer (signal.getArrayOfWritePointers(), channels, 0, block == 1 ? 100 : 512);
                        AllocationCounter counter;
                        processor->processBlock (buffer, midi);
                        ASSERT_EQ (counter.count(), 0) << rate << " Hz, " << channels << " channels";
                    }
                }

            // A block longer than announced, which runs in pieces.
            auto longSignal = makeSine (channels, 1300, rate, 440.0, 1.5f);
            {
                AllocationCounter counter;
                processor->processBlock (longSignal, midi);
                EXPECT_EQ (counter.count(), 0) << "long block";
            }

            // The host's bypass path too.
            AllocationCounter counter;
            processor->processBlockBypassed (signal, midi);
            EXPECT_EQ (counter.count(), 0);
        }
}
