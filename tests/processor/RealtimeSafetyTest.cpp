#include "ChainHarness.h"
#include "support/AllocationCounter.h"
#include "support/FileAccessCounter.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
constexpr int maximumBlock = 512;

// What a stretch of blocks did on the calling (audio) thread.
struct AudioThreadWork
{
    AllocationCounter::Scope allocations;
    FileAccessCounter::Scope opens;
};

// A processor played as a host plays it live.
struct RealtimeHarness : ChainHarness
{
    RealtimeHarness() : ChainHarness (2, 48000.0, maximumBlock) { processor.setNonRealtime (false); }
};

void fill (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& signal, int size)
{
    buffer.setSize (2, size, false, false, true);
    for (int channel = 0; channel < 2; ++channel)
        buffer.copyFrom (channel, 0, signal, channel, 0, size);
}

// Runs one block of every size from 1 to the prepared maximum and returns
// the heap allocations they made.
long allocationsOverEveryBlockSize (ChainHarness& harness, juce::AudioBuffer<float>& buffer)
{
    const auto signal = testSignal (2, maximumBlock);
    AllocationCounter::Scope scope;
    for (int size = 1; size <= maximumBlock; ++size)
    {
        fill (buffer, signal, size);
        harness.process (buffer);
    }
    return scope.allocations();
}

TEST (RealtimeSafety, TheCountersSeeAllocationsAndFileOpens)
{
    const auto file = documentsFolder().getChildFile ("counted.json");
    ASSERT_TRUE (file.replaceWithText ("{}"));

    const AudioThreadWork work;
    auto* allocated = new int (1);
    delete allocated;
    std::ifstream stream (file.getFullPathName().toStdString());
    EXPECT_TRUE (stream.is_open());
    EXPECT_EQ (file.loadFileAsString(), "{}");

    EXPECT_GE (work.allocations.allocations(), 1);
#if defined(__linux__)
    EXPECT_GE (work.opens.opens(), 2);
#endif
    file.deleteFile();
}

TEST (RealtimeSafety, SteadyBlocksOfEverySizeAllocateNothing)
{
    ChainHarness harness (2, 48000.0, maximumBlock);
    juce::AudioBuffer<float> buffer (2, maximumBlock);
    harness.process (buffer); // the first block loads the model

    harness.set ("driveKnob", 0.3f); // ramps and new targets on the way
    harness.set ("outtrimKnob", -4.0f);
    harness.set ("lpKnob", 8000.0f);
    EXPECT_EQ (allocationsOverEveryBlockSize (harness, buffer), 0);
}

// Live, the first block and every block of a Boost switch, which takes the
// new model at once, neither allocate nor open a file: the models were read
// on the loading thread before processing started, and are read again there.
TEST (RealtimeSafety, TheFirstBlockAndSwitchBlocksOfEverySizeAllocateNothingAndOpenNoFile)
{
    const auto signal = testSignal (2, maximumBlock);
    juce::AudioBuffer<float> buffer (2, maximumBlock);

    // The host sets Boost up before it prepares, or sets it just before the
    // first block, which then switches.
    for (const int boost : { 0, 3 })
        for (const bool setBeforePreparing : { true, false })
        {
            RealtimeHarness harness;
            if (setBeforePreparing)
                harness.set ("boostKnob", (float) boost);
            harness.processor.prepareToPlay (48000.0, maximumBlock);
            harness.set ("boostKnob", (float) boost);
            harness.set ("drymixKnob", -12.0f);
            fill (buffer, signal, maximumBlock);

            const AudioThreadWork work;
            harness.process (buffer);
            EXPECT_EQ (work.allocations.allocations(), 0) << boost << setBeforePreparing;
            EXPECT_EQ (work.opens.opens(), 0) << boost << setBeforePreparing;
        }

    RealtimeHarness harness;
    harness.set ("drymixKnob", -12.0f);
    long allocations = 0, opens = 0;
    for (int size = 1; size <= maximumBlock; ++size)
    {
        harness.set ("boostKnob", (float) (size % 5));
        fill (buffer, signal, size);
        {
            const AudioThreadWork work;
            harness.process (buffer);
            allocations += work.allocations.allocations();
            opens += work.opens.opens();
        }

        EXPECT_FALSE (harness.processor.isWaitingForModel()) << size;
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (opens, 0);
}

TEST (RealtimeSafety, AfterAFallenBackLoadProcessingGoesOnWithoutAllocating)
{
    ChainHarness harness (2, 48000.0, maximumBlock);
    juce::AudioBuffer<float> buffer (2, maximumBlock);
    harness.process (buffer);

    documentsFolder().getChildFile ("Wm35.json").deleteFile();
    harness.set ("boostKnob", 4.0f);
    buffer = testSignal (2, maximumBlock);
    harness.process (buffer);
    EXPECT_FALSE (harness.processor.isSuspended());

    EXPECT_EQ (allocationsOverEveryBlockSize (harness, buffer), 0);
    EXPECT_GT (buffer.getMagnitude (0, 0, buffer.getNumSamples()), 0.0f);
}
} // namespace
