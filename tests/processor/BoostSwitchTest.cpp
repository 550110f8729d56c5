// The Boost switch as the audio thread sees it: the model of a position
// comes from the loading thread's copy of its file, at once, live or
// offline; the block that switches is muted and the next two fade in.
// Offline the block that switches has the file read again and waits for it;
// live a replaced file plays once the loading thread has seen it.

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
                         sizeof (float) * (size_t) (a.getNumSamples() - start))
            != 0)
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

// Live, the block that switches takes the new model at once: it is muted
// and the next two fade in, bit for bit as offline, also when the switch
// comes with the very first block (a host that applies its control values
// just before it, after prepareToPlay).
class LiveSwitch : public ::testing::TestWithParam<int>
{
};

TEST_P (LiveSwitch, IsOneMutedBlockThenAFadeExactlyAsOffline)
{
    const int switchBlock = GetParam();
    const auto input = highBandSignal (2, 16 * blockSize);
    writePassThroughModels();

    const auto render = [&] (ChainHarness& harness) {
        // Output trims chosen so that both positions give 12 dB in all: no
        // trim ramp.
        harness.set ("outtrimKnob", -7.0f);
        return harness.run (input, blockSize, [&] (int block) {
            if (block == switchBlock)
                harness.set ("boostKnob", 3.0f), harness.set ("outtrimKnob", 0.0f);
            EXPECT_FALSE (harness.processor.isWaitingForModel()) << block;
        });
    };
    ChainHarness offline;
    RealtimeHarness live;
    const auto rendered = render (offline);
    const auto played = render (live);
    EXPECT_TRUE (bitwiseEqual (rendered, played));

    // Only the low-pass's decaying state reaches the muted block; the next
    // rises to half the level, the one after to the full level. (Shown where
    // the chain had settled before the switch.)
    if (switchBlock < 7)
        return;
    const float steady = peak (played, 12 * blockSize, blockSize);
    ASSERT_GT (steady, 0.1f);
    const int start = switchBlock * blockSize;
    EXPECT_LT (peak (played, start + 64, blockSize - 64), 1e-6f);
    EXPECT_LT (peak (played, start + blockSize, 16), 0.05f * steady);
    EXPECT_GT (peak (played, start + 2 * blockSize - 32, 32), 0.4f * steady);
    EXPECT_LT (peak (played, start + 2 * blockSize - 32, 32), 0.55f * steady);
    EXPECT_NEAR (peak (played, start + 4 * blockSize, blockSize), steady, 0.05f * steady);
}

INSTANTIATE_TEST_SUITE_P (SwitchBlocks, LiveSwitch, ::testing::Values (0, 1, 7));

// Live, a model file replaced while the plug-in runs plays at a switch once
// the loading thread has seen the change.
TEST (BoostSwitch, LiveAReplacedFilePlaysAtASwitchOnceTheLoaderHasSeenIt)
{
    constexpr int blocksPerAttempt = 32, attempts = 40;
    const auto input = testSignal (2, attempts * blocksPerAttempt * blockSize);

    RealtimeHarness live;
    juce::AudioBuffer<float> played (2, input.getNumSamples());
    int index = 0;
    const auto play = [&] (int blocks) {
        for (const int end = index + blocks; index < end; ++index)
        {
            auto block = slice (input, index);
            live.process (block);
            for (int channel = 0; channel < 2; ++channel)
                played.copyFrom (channel, index * blockSize, block, channel, 0, blockSize);
        }
    };
    play (8);
    ASSERT_TRUE (modelFile (1).replaceWithText (passThroughModelText (1)));

    // Switches to the position and, once the filters have forgotten the
    // model before, compares with a processor that only ever had the
    // pass-through network; back and after a pause again until it plays.
    writePassThroughModels();
    ChainHarness reference;
    reference.set ("boostKnob", 1.0f);
    const auto allPassThrough = reference.run (input, blockSize);

    bool playsTheNewModel = false;
    for (int attempt = 0; attempt < attempts - 1 && ! playsTheNewModel; ++attempt)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        live.set ("boostKnob", 1.0f);
        play (blocksPerAttempt - 8);
        playsTheNewModel = relativeDifference (allPassThrough, played, (index - 8) * blockSize, 8 * blockSize) < 1e-3f;
        live.set ("boostKnob", 0.0f);
        play (8);
    }
    EXPECT_TRUE (playsTheNewModel);
}

// A state restored live while blocks run switches in the next block, which
// plays the new position's model at once: the mute and the fade-in are bit
// for bit those of an offline render that switched in the same block.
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

    // Live the position of each block plays at once, as offline.
    const auto spin = [&] (ChainHarness& harness) {
        return harness.run (input, blockSize, [&] (int block) {
            if (block < 10)
                harness.set ("boostKnob", (float) (block % 5));
            if (block == 10)
                harness.set ("boostKnob", 2.0f);
        });
    };
    ChainHarness spunOffline;
    RealtimeHarness spunLive;
    const auto rendered = spin (spunOffline);
    const auto played = spin (spunLive);
    EXPECT_TRUE (bitwiseEqual (rendered, played));
    EXPECT_LT (relativeDifference (settled, played, 40 * blockSize, 8 * blockSize), 1e-3f);
}
} // namespace
