#include "ChainHarness.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
constexpr int maximumBlock = 512;

// Runs one block of every size from 1 to the prepared maximum and returns
// the heap allocations they made.
long allocationsOverEveryBlockSize (ChainHarness& harness, juce::AudioBuffer<float>& buffer)
{
    const auto signal = testSignal (2, maximumBlock);
    AllocationCounter::Scope scope;
    for (int size = 1; size <= maximumBlock; ++size)
    {
        buffer.setSize (2, size, false, false, true);
        for (int channel = 0; channel < 2; ++channel)
            buffer.copyFrom (channel, 0, signal, channel, 0, size);
        harness.process (buffer);
    }
    return scope.allocations();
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
