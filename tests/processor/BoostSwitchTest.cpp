// The Boost switch as the audio thread sees it: the model of a position is
// read from its file when the position is chosen, on the loading thread; the
// wet path stays muted until it is there and then fades in. Offline the
// block that switches waits for it.

#include "ChainHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace
{
constexpr int blockSize = 256;

struct RealtimeHarness : ChainHarness
{
    RealtimeHarness() { processor.setNonRealtime (false); }

    // Processes empty blocks, as a host does while it waits, until the
    // model of the pending switch has been taken over; false when it never
    // comes.
    bool processUntilTheModelArrives()
    {
        juce::AudioBuffer<float> empty (2, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (processor.isWaitingForModel() && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
            process (empty);
        }
        return ! processor.isWaitingForModel();
    }
};

juce::AudioBuffer<float> slice (const juce::AudioBuffer<float>& signal, int block)
{
    juce::AudioBuffer<float> part (signal.getNumChannels(), blockSize);
    for (int channel = 0; channel < signal.getNumChannels(); ++channel)
        part.copyFrom (channel, 0, signal, channel, block * blockSize, blockSize);
    return part;
}

bool bitwiseEqual (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int start = 0)
{
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        if (std::memcmp (a.getReadPointer (channel, start), b.getReadPointer (channel, start),
                         sizeof (float) * (size_t) (a.getNumSamples() - start)) != 0)
            return false;
    return true;
}

float peak (const juce::AudioBuffer<float>& buffer, int start, int length)
{
    return juce::jmax (buffer.getMagnitude (0, start, length), buffer.getMagnitude (1, start, length));
}

// The largest difference between two renders over a stretch, relative to the
// first one's peak there.
float relativeDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int start, int length)
{
    float largest = 0.0f;
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = start; i < start + length; ++i)
            largest = juce::jmax (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));
    return largest / peak (a, start, length);
}

juce::File modelFile (int position) { return documentsFolder().getChildFile ("Wm3" + juce::String (position + 1) + ".json"); }

// A model file replaced while the plug-in runs is what the next switch to
// its position plays.
TEST (BoostSwitch, ReadsTheModelFileWhenThePositionIsChosen)
{
    const auto input = testSignal (2, 40 * blockSize);
    constexpr int switchBlock = 8;
    const auto switchToOne = [&] (ChainHarness& harness) {
        return harness.run (input, blockSize, [&] (int block) {
            if (block == switchBlock)
                harness.set ("boostKnob", 1.0f);
        });
    };

    ChainHarness shipped, replaced, allPassThrough;
    const auto withShippedModel = switchToOne (shipped);
    ASSERT_TRUE (modelFile (1).replaceWithText (passThroughModelText (1)));
    const auto withReplacedModel = switchToOne (replaced);
    writePassThroughModels();
    const auto reference = switchToOne (allPassThrough);

    const int switched = switchBlock * blockSize;
    juce::AudioBuffer<float> before (2, switched), beforeReplaced (2, switched);
    for (int channel = 0; channel < 2; ++channel)
    {
        before.copyFrom (channel, 0, withShippedModel, channel, 0, switched);
        beforeReplaced.copyFrom (channel, 0, withReplacedModel, channel, 0, switched);
    }
    EXPECT_TRUE (bitwiseEqual (before, beforeReplaced));

    // Once the filters have forgotten the different models before the
    // switch, the replaced file plays as the pass-through network does, and
    // unlike the shipped model.
    const int late = 32 * blockSize;
    EXPECT_LT (relativeDifference (reference, withReplacedModel, late, 8 * blockSize), 1e-3f);
    EXPECT_GT (relativeDifference (withShippedModel, withReplacedModel, late, 8 * blockSize), 0.1f);
}

// Live, a block that switches asks for the model; it and every block until
// the model is there are muted. The block that takes it over is the muted
// block of the fade-in, and the next two fade in.
TEST (BoostSwitch, LiveTheWetPathStaysMutedUntilTheModelArrivesThenFadesIn)
{
    const auto input = highBandSignal (2, 4000 * blockSize);
    RealtimeHarness harness;
    writePassThroughModels();
    // Output trims chosen so that both positions give 12 dB in all: no trim
    // ramp.
    harness.set ("outtrimKnob", -7.0f);

    int index = 0;
    juce::AudioBuffer<float> block;
    for (; index < 8; ++index)
    {
        block = slice (input, index);
        harness.process (block);
    }
    const float steady = peak (block, 0, blockSize);
    ASSERT_GT (steady, 0.1f);

    // Only the low-pass's decaying state reaches the muted blocks.
    harness.set ("boostKnob", 3.0f);
    harness.set ("outtrimKnob", 0.0f);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    bool waiting = true;
    for (int muted = 0; waiting; ++muted, ++index)
    {
        ASSERT_LT (index, 3990);
        ASSERT_LT (std::chrono::steady_clock::now(), deadline);
        block = slice (input, index);
        harness.process (block);
        EXPECT_LT (peak (block, muted == 0 ? 64 : 0, muted == 0 ? blockSize - 64 : blockSize), 1e-6f) << muted;
        waiting = harness.processor.isWaitingForModel();
        if (waiting)
            std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    block = slice (input, index++);
    harness.process (block);
    EXPECT_LT (peak (block, 0, 16), 0.05f * steady);
    EXPECT_GT (peak (block, blockSize - 32, 32), 0.4f * steady);
    EXPECT_LT (peak (block, blockSize - 32, 32), 0.55f * steady);

    for (const int end = index + 6; index < end; ++index)
    {
        block = slice (input, index);
        harness.process (block);
    }
    EXPECT_NEAR (peak (block, 0, blockSize), steady, 0.05f * steady);
}

// A restored state reads its Boost position's model before it returns, so
// the block that switches to it plays it at once: live, the mute and the
// fade-in are bit for bit those of an offline render that switched in the
// same block.
TEST (BoostSwitch, AfterAStateRestoreTheSwitchIsExactlyAsOffline)
{
    const auto input = testSignal (2, 16 * blockSize);
    constexpr int switchBlock = 6;

    ChainHarness source;
    source.set ("boostKnob", 3.0f);
    juce::MemoryBlock state;
    source.processor.getStateInformation (state);

    ChainHarness offline;
    RealtimeHarness live;

    const auto rendered = offline.run (input, blockSize, [&] (int block) {
        if (block == switchBlock)
            offline.set ("boostKnob", 3.0f);
    });
    const auto played = live.run (input, blockSize, [&] (int block) {
        if (block == switchBlock)
            live.processor.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_FALSE (live.processor.isWaitingForModel()) << block;
    });

    ASSERT_GT (peak (rendered, (switchBlock + 4) * blockSize, blockSize), 0.01f);
    EXPECT_LT (peak (rendered, switchBlock * blockSize + 64, blockSize - 64), 1e-3f);
    EXPECT_TRUE (bitwiseEqual (rendered, played));
}

// Boost turned through every position and back within one block is no
// switch at all; turned to a new position every block, live, the switch
// settles on the last one and plays it as a render does.
TEST (BoostSwitch, RapidSwitchingSettlesOnTheLastPosition)
{
    const auto input = testSignal (2, 48 * blockSize);

    ChainHarness steady;
    RealtimeHarness roundTrip;
    const auto reference = steady.run (input, blockSize);
    const auto turned = roundTrip.run (input, blockSize, [&] (int block) {
        if (block == 8)
            for (const float position : { 1.0f, 2.0f, 3.0f, 4.0f, 3.0f, 2.0f, 1.0f, 0.0f })
                roundTrip.set ("boostKnob", position);
    });
    EXPECT_TRUE (bitwiseEqual (reference, turned));

    ChainHarness atTwo;
    atTwo.set ("boostKnob", 2.0f);
    const auto settled = atTwo.run (input, blockSize);

    RealtimeHarness spun;
    juce::AudioBuffer<float> played (2, input.getNumSamples());
    for (int index = 0; index < 48; ++index)
    {
        if (index < 10)
            spun.set ("boostKnob", (float) (index % 5));
        if (index == 10)
        {
            spun.set ("boostKnob", 2.0f);
            auto block = slice (input, index);
            spun.process (block);
            ASSERT_TRUE (spun.processUntilTheModelArrives());
        }
        auto block = slice (input, index);
        spun.process (block);
        for (int channel = 0; channel < 2; ++channel)
            played.copyFrom (channel, index * blockSize, block, channel, 0, blockSize);
    }
    EXPECT_FALSE (spun.processor.isWaitingForModel());
    EXPECT_LT (relativeDifference (settled, played, 40 * blockSize, 8 * blockSize), 1e-3f);
}
} // namespace
