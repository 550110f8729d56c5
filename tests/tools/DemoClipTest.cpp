// zentrile-demo-clip, run as a child process.

#include "tests/tools/AudioFileSummary.h"
#include "tests/tools/CommandRunner.h"

#include <gtest/gtest.h>

namespace
{
// Takes the arguments by value, so that the tool's path can go in front of them without changing
// the caller's list.
CommandResult runDemoClip (std::vector<std::string> arguments)
{
    arguments.insert (arguments.begin(), ZENTRILE_DEMO_CLIP_PATH);
    return runCommand (arguments);
}

TEST (DemoClip, WritesA48kHzClipOfTheRequestedLengthPeakingAtMinus6dB)
{
    const ScratchFolder folder;
    const auto result = runDemoClip ({ folder.path ("clip.wav"), "--seconds", "2.5" });
    ASSERT_EQ (result.exitCode, 0) << result.err;

    const auto clip = AudioFileSummary::of (folder.file ("clip.wav"));
    ASSERT_TRUE (clip.readable);
    EXPECT_EQ (clip.sampleRate, 48000.0);
    EXPECT_EQ (clip.channels, 2);
    // 2.5 s at 48000 Hz is 120000 frames.
    EXPECT_EQ (clip.length, 120000);
    EXPECT_EQ (clip.bitsPerSample, 24);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (clip.peak), -6.0f, 0.01f);

    // Notes throughout, not one pluck and silence: every half second up to
    // the last ring-out carries sound.
    for (int start = 0; start + 24000 <= 96000; start += 24000)
        EXPECT_GT (clip.audio.getRMSLevel (0, start, 24000), 0.003f) << "from sample " << start;
    // The folder must hold exactly clip.wav, so any temporary file the tool writes along the way
    // must be gone.
    EXPECT_EQ (folder.fileNames(), juce::StringArray ("clip.wav")) << "no temporary file is left";
}

TEST (DemoClip, TheSeedDecidesTheClip)
{
    const ScratchFolder folder;
    // a and b spell the options in both ways, with a space and with '=', and must give
    // byte-identical files; c differs only in its seed and must give a different file.
    ASSERT_EQ (runDemoClip ({ folder.path ("a.wav"), "--seed", "42", "--seconds", "2" }).exitCode, 0);
    ASSERT_EQ (runDemoClip ({ folder.path ("b.wav"), "--seed=42", "--seconds=2" }).exitCode, 0);
    ASSERT_EQ (runDemoClip ({ folder.path ("c.wav"), "--seed", "43", "--seconds", "2" }).exitCode, 0);

    juce::MemoryBlock a, b, c;
    ASSERT_TRUE (folder.file ("a.wav").loadFileAsData (a));
    ASSERT_TRUE (folder.file ("b.wav").loadFileAsData (b));
    ASSERT_TRUE (folder.file ("c.wav").loadFileAsData (c));
    EXPECT_EQ (a, b);
    EXPECT_NE (a, c);
}

TEST (DemoClip, MonoOptionWritesOneChannel)
{
    const ScratchFolder folder;
    ASSERT_EQ (runDemoClip ({ folder.path ("mono.wav"), "--mono", "--seconds", "1" }).exitCode, 0);

    const auto clip = AudioFileSummary::of (folder.file ("mono.wav"));
    EXPECT_EQ (clip.channels, 1);
    // 1 s at 48000 Hz is 48000 frames; the peak is held to -6 dB in mono as well.
    EXPECT_EQ (clip.length, 48000);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (clip.peak), -6.0f, 0.01f);
}

struct BadArguments
{
    const char* description;
    // Each "OUT" is replaced by the scratch folder's clip.wav before the run, so the case lists
    // can name a real path.
    std::vector<std::string> arguments; // "OUT" stands for a file in the scratch folder
    const char* message;
};

// Lets gtest print a failing case by its description rather than as raw bytes.
void PrintTo (const BadArguments& testCase, std::ostream* out) { *out << testCase.description; }

class DemoClipErrorTest : public ::testing::TestWithParam<BadArguments>
{
};

TEST_P (DemoClipErrorTest, FailsWithOneClearLineAndWritesNothing)
{
    const ScratchFolder folder;
    // A copy, since GetParam returns a const reference and each OUT must be replaced.
    auto arguments = GetParam().arguments;
    for (auto& argument : arguments)
        if (argument == "OUT")
            argument = folder.path ("clip.wav");

    const auto result = runDemoClip (arguments);

    // Every bad-argument case must exit with code 2.
    EXPECT_EQ (result.exitCode, 2);
    // Exactly one ": error: " line, and it must contain the case's expected text.
    ASSERT_EQ (result.errorLines().size(), 1u) << result.err;
    EXPECT_NE (result.errorLines().front().find (GetParam().message), std::string::npos) << result.err;
    // A failed run leaves nothing in the scratch folder.
    EXPECT_TRUE (folder.fileNames().isEmpty());
}

// Each case's description becomes its test name, so descriptions must be unique and made only of
// letters and digits, as gtest requires. A length of 0 seconds gets the same message as text that
// is not a number.
INSTANTIATE_TEST_SUITE_P (
    Arguments, DemoClipErrorTest,
    ::testing::Values (BadArguments { "noOutput", {}, "no output file given" },
                       BadArguments { "notWav", { "clip.aiff" }, "must be a .wav file" },
                       BadArguments { "secondsNotANumber", { "OUT", "--seconds", "abc" }, "--seconds must be a number" },
                       BadArguments { "secondsTooShort", { "OUT", "--seconds", "0" }, "--seconds must be a number" },
                       BadArguments { "negativeSeed", { "OUT", "--seed", "-1" }, "--seed must be a whole number" },
                       BadArguments { "missingValue", { "OUT", "--seed" }, "needs a value" },
                       BadArguments { "unknownOption", { "OUT", "--loud" }, "unknown option --loud" }),
    [] (const auto& testCase) { return std::string (testCase.param.description); });
} // namespace
