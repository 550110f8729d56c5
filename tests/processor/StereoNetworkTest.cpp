// The processor runs its two networks as a pair; each channel of a stereo
// run must come out bit for bit as a mono run of that channel alone, which
// takes the single-network path.

#include "ChainHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class StereoNetworkTest : public ::testing::TestWithParam<int>
{
};

TEST_P (StereoNetworkTest, EachChannelMatchesAMonoRunAcrossAModelSwitch)
{
    const int blockSize = GetParam();
    constexpr int numSamples = 3072;
    auto input = testSignal (2, numSamples);
    // The right channel must differ from the left: reverse it.
    input.reverse (1, 0, numSamples);

    ChainHarness stereo (2, 48000.0, blockSize);
    ChainHarness left (1, 48000.0, blockSize), right (1, 48000.0, blockSize);
    juce::AudioBuffer<float> leftInput (1, numSamples), rightInput (1, numSamples);
    leftInput.copyFrom (0, 0, input, 0, 0, numSamples);
    rightInput.copyFrom (0, 0, input, 1, 0, numSamples);

    // A new boost model half-way through and a drive change a little later.
    const int switchBlock = numSamples / 2 / blockSize;
    const auto automation = [switchBlock] (ChainHarness& harness) {
        return [&harness, switchBlock] (int block) {
            if (block == switchBlock)
                harness.set ("boostKnob", 3.0f);
            if (block == switchBlock + 5)
                harness.set ("driveKnob", 0.35f);
        };
    };
    const auto stereoOut = stereo.run (input, blockSize, automation (stereo));
    const auto leftOut = left.run (leftInput, blockSize, automation (left));
    const auto rightOut = right.run (rightInput, blockSize, automation (right));

    ASSERT_GT (stereoOut.getMagnitude (0, numSamples / 2, numSamples / 2), 0.01f);
    int mismatches = 0;
    for (int i = 0; i < numSamples; ++i)
    {
        mismatches += leftOut.getSample (0, i) != stereoOut.getSample (0, i);
        mismatches += rightOut.getSample (0, i) != stereoOut.getSample (1, i);
    }
    EXPECT_EQ (mismatches, 0);
    EXPECT_NE (stereoOut.getSample (0, numSamples - 1), stereoOut.getSample (1, numSamples - 1));
}

INSTANTIATE_TEST_SUITE_P (BlockSizes, StereoNetworkTest, ::testing::Values (1, 7, 512),
                          [] (const ::testing::TestParamInfo<int>& caseInfo) { return "Block" + std::to_string (caseInfo.param); });
} // namespace
