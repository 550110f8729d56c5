/*
 * Drives the processor through the shared chain harness and checks its output gains sample by
 * sample. The areas covered are the dry path and its per-boost silence threshold, wet-path
 * polarity, the mute and two-block fade on a boost change, the linear output trim and drive ramps,
 * zero-length blocks, mono, release and re-prepare, and the meter. Most checks compare two runs
 * through deviation() with an expected gain curve, so the filters and models are common to both
 * and drop out. Tests that need the wet path first call writePassThroughModels.
 */
#include "ChainHarness.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
constexpr int blockSize = 256;
constexpr int steadyFrom = 3 * blockSize; // after the first block's mute and the two-block fade-in
// One gain per boost position, indexed by boostKnob. Index 0 times -19 dB is 1 within 1e-6, as the
// first test checks. Index 1 times +3 dB equals index 0, which the polarity test relies on.
constexpr float compensationGain[] = { 8.912509f, 6.3095737f, 5.0118723f, 3.981072f, 3.1622777f };

float peak (const juce::AudioBuffer<float>& buffer, int start, int length)
{
    float result = 0.0f;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        result = juce::jmax (result, buffer.getMagnitude (channel, start, length));
    return result;
}

bool bitwiseEqual (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int start, float scaleOfB = 1.0f)
{
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = start; i < a.getNumSamples(); ++i)
            if (a.getSample (channel, i) != scaleOfB * b.getSample (channel, i))
                return false;
    return true;
}

// Largest deviation of a from `gain(i) * b`, relative to b's peak. Two runs
// whose gains differ by other than a power of two round differently, and the
// 35 Hz high-pass, whose poles sit close to the unit circle, lifts that
// rounding noise to about 1e-4 of the signal.
template <typename Gain>
float deviation (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int start, int length, Gain gain)
{
    float worst = 0.0f;
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = start; i < start + length; ++i)
            worst = juce::jmax (worst, std::abs (a.getSample (channel, i) - gain (i) * b.getSample (channel, i)));
    // Dividing by b's peak keeps tolerances independent of the test signal's level.
    return worst / peak (b, start, length);
}

// Output level 0 silences the wet path exactly, which leaves the dry path on
// its own: no filter and no network, only the dry and output trim gains.
struct DryOnly : ChainHarness
{
    DryOnly() { set ("outputKnob", 0.0f); }
};

TEST (SignalChain, DefaultsMixNoDryAndScaleTheDryPathByTheCompensation)
{
    DryOnly defaults;
    const auto input = testSignal (2, 4096);
    // The default drymix of -100 lies below every threshold, so the dry path is exactly silent.
    EXPECT_EQ (peak (defaults.run (input, blockSize), 0, 4096), 0.0f);

    DryOnly unity;
    unity.set ("drymixKnob", 0.0f);
    const auto output = unity.run (input, blockSize);
    // -19 dB times index 0 is unity. The loop below compares the exact product, in the same order
    // of multiplication, with the output.
    const float expected = juce::Decibels::decibelsToGain (-19.0f) * compensationGain[0];
    // Starts at 2048 to leave out the first block's mute, the fade-in and the trim ramps.
    for (int i = 2048; i < 4096; ++i)
        ASSERT_EQ (output.getSample (0, i), input.getSample (0, i) * juce::Decibels::decibelsToGain (-19.0f) * compensationGain[0]) << i;
    EXPECT_NEAR (expected, 1.0f, 1e-6f);
}

class DryThreshold : public ::testing::TestWithParam<int>
{};

TEST_P (DryThreshold, DryPathIsSilentUpToTheCompensationAndAtItsOwnLevelAbove)
{
    const int boost = GetParam();
    // The drymix at which the dry path must still be silent, one value per boost position. The
    // threshold itself must give exact zero.
    const float threshold = std::array<float, 5> { -81.0f, -84.0f, -86.0f, -88.0f, -90.0f }[(size_t) boost];
    const auto input = testSignal (2, 4096);

    DryOnly atThreshold;
    atThreshold.set ("boostKnob", (float) boost);
    atThreshold.set ("drymixKnob", threshold);
    EXPECT_EQ (peak (atThreshold.run (input, blockSize), 0, 4096), 0.0f);

    DryOnly above;
    above.set ("boostKnob", (float) boost);
    above.set ("drymixKnob", -20.0f);
    above.set ("outtrimKnob", 5.0f);
    const auto output = above.run (input, blockSize);
    // -20 dB drymix plus a 5 dB output trim gives -15 dB at every boost position. 1e-5 allows for
    // float rounding.
    const float netGain = juce::Decibels::decibelsToGain (-15.0f);
    EXPECT_LT (deviation (output, input, 2048, 2048, [=] (int) { return netGain; }), 1e-5f);
}

INSTANTIATE_TEST_SUITE_P (BoostPositions, DryThreshold, ::testing::Range (0, 5));

TEST (SignalChain, BoostPositionOneInvertsTheWetPathOnly)
{
    const auto input = testSignal (2, 4096);
    ChainHarness normal, inverted;
    DryOnly dryNormal, dryInverted;
    // Written before run, whose first block loads the models.
    writePassThroughModels();

    // Equal totals of output trim and compensation make the two positions
    // differ in polarity alone.
    inverted.set ("boostKnob", 1.0f);
    inverted.set ("outtrimKnob", 3.0f);
    const auto wet0 = normal.run (input, blockSize);
    const auto wet1 = inverted.run (input, blockSize);
    ASSERT_GT (peak (wet0, steadyFrom, 1024), 0.01f);
    // From sample 0 on, so even the mute and fade blocks must be exact negatives.
    EXPECT_TRUE (bitwiseEqual (wet1, wet0, 0, -1.0f));

    dryNormal.set ("drymixKnob", -6.0f);
    dryInverted.set ("boostKnob", 1.0f);
    dryInverted.set ("outtrimKnob", 3.0f);
    // The dry path is not inverted: -6 dB drymix at boost 0 equals -9 dB plus the 3 dB trim at
    // boost 1, with the same sign.
    dryInverted.set ("drymixKnob", -9.0f);
    const auto dry0 = dryNormal.run (input, blockSize);
    const auto dry1 = dryInverted.run (input, blockSize);
    ASSERT_GT (peak (dry0, 2048, 1024), 0.01f);
    EXPECT_TRUE (bitwiseEqual (dry1, dry0, 2048));
}

TEST (SignalChain, ABoostChangeMutesOneBlockAndFadesInOverTwo)
{
    const auto input = highBandSignal (2, 20 * blockSize);
    ChainHarness switching, steady;
    writePassThroughModels();

    // Output trims chosen so that both stay at 12 dB in all: no trim ramp.
    switching.set ("outtrimKnob", -7.0f);
    steady.set ("boostKnob", 3.0f);
    constexpr int switchBlock = 12;
    // The callback runs before each block is processed, so block 12 is the muted one.
    const auto switched = switching.run (input, blockSize, [&] (int block) {
        if (block == switchBlock)
            switching.set ("boostKnob", 3.0f), switching.set ("outtrimKnob", 0.0f);
    });
    const auto reference = steady.run (input, blockSize);

    const int muted = switchBlock * blockSize;
    // Before the switch both runs are at 12 dB in all and must match.
    EXPECT_LT (deviation (switched, reference, steadyFrom, muted - steadyFrom, [] (int) { return 1.0f; }), 1e-6f);
    // Only the low-pass's decaying state reaches the muted block.
    EXPECT_LT (peak (switched, muted + 64, blockSize - 64), 1e-9f);

    // Each fade block adds half the level, 0.5/256 per sample. The first fade block runs from 0 to
    // 0.498 and the second from 0.5 to 0.998.
    const float step = 0.5f / blockSize;
    EXPECT_LT (deviation (switched, reference, muted + blockSize, blockSize,
                          [&] (int i) { return (i - muted - blockSize) * step; }),
               2e-3f);
    EXPECT_LT (deviation (switched, reference, muted + 2 * blockSize, blockSize,
                          [&] (int i) { return 0.5f + (i - muted - 2 * blockSize) * step; }),
               2e-3f);
    // From the fourth block after the mute on, the level is full again.
    EXPECT_LT (deviation (switched, reference, muted + 4 * blockSize, 2 * blockSize, [] (int) { return 1.0f; }), 1e-3f);
}

TEST (SignalChain, OutputTrimMovesAlongOneLineOverTwentyMilliseconds)
{
    constexpr int shortBlock = 128; // shorter than the 960-sample ramp
    const auto input = testSignal (2, 40 * shortBlock);
    DryOnly trimmed;
    trimmed.set ("drymixKnob", 0.0f);
    constexpr int changeBlock = 20;
    const auto output = trimmed.run (input, shortBlock, [&] (int block) {
        if (block == changeBlock)
            trimmed.set ("outtrimKnob", -6.0f);
    });

    const float dry = juce::Decibels::decibelsToGain (-19.0f);
    // The ramp runs from index 0's gain (trim 0) to 13 dB (trim -6). It is linear in gain and
    // reaches its target on the 960th sample after the change, which is twenty milliseconds at 48
    // kHz.
    const float from = compensationGain[0], to = juce::Decibels::decibelsToGain (13.0f);
    const int start = changeBlock * shortBlock;
    EXPECT_LT (deviation (output, input, start, 960, [&] (int i) { return dry * (from + (i - start + 1) * (to - from) / 960.0f); }), 5e-5f);
    // After the ramp, the level stays flat at the new trim.
    EXPECT_LT (deviation (output, input, start + 960, 1024, [&] (int) { return dry * to; }), 1e-6f);
}

TEST (SignalChain, ADriveChangeRampsThePreGainAcrossOneBlock)
{
    const auto input = highBandSignal (2, 20 * blockSize);
    ChainHarness moved, steady;
    writePassThroughModels();
    // Pre-gain is 2.5 × drive: 0.3 gives 0.75, and the default 0.1 gives 0.25.
    steady.set ("driveKnob", 0.3f);

    // Late enough for both to have forgotten their different first blocks.
    constexpr int changeBlock = 12;
    const auto output = moved.run (input, blockSize, [&] (int block) {
        if (block == changeBlock)
            moved.set ("driveKnob", 0.3f);
    });
    const auto reference = steady.run (input, blockSize);

    const int start = changeBlock * blockSize;
    // The block before the change sits at 0.25/0.75 of the reference.
    EXPECT_LT (deviation (output, reference, start - blockSize, blockSize, [] (int) { return 0.25f / 0.75f; }), 1e-4f);
    // Within the changed block the pre-gain ramps linearly from 0.25 to 0.75 over 256 samples.
    EXPECT_LT (deviation (output, reference, start, blockSize,
                          [&] (int i) { return (0.25f + (i - start) * 0.5f / blockSize) / 0.75f; }),
               3e-3f);
    EXPECT_LT (deviation (output, reference, start + blockSize, 2 * blockSize, [] (int) { return 1.0f; }), 3e-3f);
}

TEST (SignalChain, PreGainIsTwoAndAHalfTimesDriveOrOneAndAHalfForAConditionedModel)
{
    const auto input = testSignal (2, 40 * blockSize);
    constexpr int from = 32 * blockSize; // both have forgotten their different first blocks
    ChainHarness plainDefault, plainDouble;
    writePassThroughModels (1);
    // Drive 0.2 gives a pre-gain of 0.5, twice the default 0.25.
    plainDouble.set ("driveKnob", 0.2f);
    const auto at025 = plainDefault.run (input, blockSize);
    const auto at05 = plainDouble.run (input, blockSize);
    EXPECT_LT (deviation (at05, at025, from, 4 * blockSize, [] (int) { return 2.0f; }), 2e-3f);

    ChainHarness conditioned;
    // The conditioned model's pre-gain of 1.5 is six times the plain default of 0.25.
    writePassThroughModels (2);
    const auto at15 = conditioned.run (input, blockSize);
    EXPECT_LT (deviation (at15, at025, from, 4 * blockSize, [] (int) { return 6.0f; }), 2e-3f);
}

TEST (SignalChain, ZeroLengthBlocksCountAsFadeBlocksAndWriteNoMeter)
{
    const auto input = testSignal (2, 6 * blockSize);
    ChainHarness withEmptyBlocks, withTinyBlocks;
    writePassThroughModels();

    // Three blocks load the model and run the mute and fade-in, and take over
    // the new drive: as zero-length blocks and as one-sample blocks.
    juce::AudioBuffer<float> empty (2, 0), single (2, 1);
    // The default drive of 0.1 becomes 0.2, which the three blocks take over.
    withEmptyBlocks.set ("driveKnob", 0.2f);
    withTinyBlocks.set ("driveKnob", 0.2f);
    for (int i = 0; i < 3; ++i)
    {
        withEmptyBlocks.process (empty);
        single.clear();
        withTinyBlocks.process (single);
    }
    // Zero-length blocks count for the load, mute and fade but leave the meter at 0.
    EXPECT_EQ (withEmptyBlocks.processor.meterLevel.load(), 0.0f);

    // Both then play at the full level and the new drive straight away; they
    // differ only by the three samples that the tiny blocks moved the
    // 960-sample input and output trim ramps on.
    const auto output = withEmptyBlocks.run (input, blockSize);
    const auto expected = withTinyBlocks.run (input, blockSize);
    // At sample i the empty-block run is at ramp step i+1 and the tiny-block run at i+4, once for
    // each of the two ramps, hence the square. At i = 160 this gives (161/164)² ≈ 0.964.
    const auto rampOffset = [] (int i) { return juce::square ((i + 1.0f) / (i + 4.0f)); };
    EXPECT_LT (deviation (output, expected, 160, 96, rampOffset), 2e-3f);
    EXPECT_LT (deviation (output, expected, 4 * blockSize, 2 * blockSize, [] (int) { return 1.0f; }), 2e-3f);
}

TEST (SignalChain, MonoMatchesTheLeftChannelOfStereo)
{
    const auto stereoInput = testSignal (2, 8 * blockSize);
    juce::AudioBuffer<float> monoInput (1, stereoInput.getNumSamples());
    monoInput.copyFrom (0, 0, stereoInput, 0, 0, stereoInput.getNumSamples());

    // ChainHarness(1) plays one channel; the stereo harness gets the same left channel.
    ChainHarness stereo, mono (1);
    const auto stereoOut = stereo.run (stereoInput, blockSize);
    const auto monoOut = mono.run (monoInput, blockSize);

    for (int i = 0; i < monoOut.getNumSamples(); ++i)
        ASSERT_EQ (monoOut.getSample (0, i), stereoOut.getSample (0, i)) << i;
    // The meter follows the left channel only, so mono and stereo give equal levels.
    EXPECT_EQ (mono.processor.meterLevel.load(), stereo.processor.meterLevel.load());
}

TEST (SignalChain, ReleasedPassesThroughAndAReprepareNeitherReloadsNorFades)
{
    const auto input = testSignal (2, 8 * blockSize);
    ChainHarness harness;
    harness.set ("boostKnob", 2.0f);
    harness.run (input, blockSize);

    harness.processor.releaseResources();
    auto block = testSignal (2, blockSize);
    const auto original = block;
    harness.process (block);
    // Once released, a block passes through bit for bit.
    EXPECT_TRUE (bitwiseEqual (block, original, 0));

    harness.processor.prepareToPlay (48000.0, blockSize);
    const auto output = harness.run (input, blockSize);
    // Every block after the re-prepare is above 0.01, so none is muted or faded and the model is
    // not reloaded.
    for (int start = 0; start < output.getNumSamples(); start += blockSize)
        EXPECT_GT (peak (output, start, blockSize), 0.01f) << "block at " << start;
}

TEST (SignalChain, MeterFollowsTheFinishedLeftChannelWithTwoStepsPerSample)
{
    ChainHarness harness;
    harness.set ("drymixKnob", 0.0f);
    const auto output = harness.run (testSignal (2, 8 * blockSize), blockSize);

    PeakLevelDetector independent (48000.0f);
    float expected = 0.0f;
    for (int i = 0; i < output.getNumSamples(); ++i)
    {
        // Same feed as the processor's meter: 1.9 × sample computed in double and cast, then the
        // sample itself, on the finished left channel.
        independent.processSample ((float) (output.getSample (0, i) * 1.9));
        expected = independent.processSample (output.getSample (0, i));
    }
    // Exact equality, so the order of the two steps must match the processor's.
    EXPECT_EQ (harness.processor.meterLevel.load(), expected);
    EXPECT_GT (expected, 0.1f);
}
} // namespace
