// zentrile-host writing into a filesystem too small for its output: a
// tmpfs of a few hundred KB that the test mounts itself, which needs root.
// Elsewhere the tests are skipped with the reason.

#include "tests/support/SmallDisk.h"
#include "tests/tools/CommandRunner.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
class HostDiskFullTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // When SmallDisk could not mount, the test is skipped with its reason before any clip is
        // made.
        if (! disk.mounted)
            GTEST_SKIP() << disk.problem.toStdString();

        const auto made = runCommand ({ ZENTRILE_DEMO_CLIP_PATH, folder.path ("clip.wav"), "--seconds", "2" });
        ASSERT_EQ (made.exitCode, 0) << made.err;
    }

    void fillUp() const { ASSERT_TRUE (disk.fill()); }

    static CommandResult runHost (std::vector<std::string> arguments)
    {
        arguments.insert (arguments.begin(), ZENTRILE_HOST_PATH);
        return runCommand (arguments);
    }

    static void expectDiskFullError (const CommandResult& result)
    {
        EXPECT_EQ (result.exitCode, 1) << result.err;
        // Exactly one stderr line and status 1, carrying the system's text for a full device.
        ASSERT_EQ (result.errorLines().size(), 1u) << result.err;
        EXPECT_NE (result.errorLines().front().find ("No space left on device"), std::string::npos) << result.err;
    }

    juce::StringArray smallFileNames() const
    {
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator (small, false, "*", juce::File::findFiles))
            names.add (entry.getFile().getFileName());
        // sort (false) is case-sensitive, which gives a fixed order to compare with the expected
        // lists.
        names.sort (false);
        return names;
    }

    // Members are constructed in declaration order. disk needs folder's path, and small refers
    // into disk, so this order must stay; destruction runs in reverse, disk before folder.
    ScratchFolder folder;
    SmallDisk disk { folder.file ("small") };
    const juce::File& small = disk.folder;
};

TEST_F (HostDiskFullTest, RenderThatDoesNotFitLeavesTheOldOutput)
{
    ASSERT_TRUE (small.getChildFile ("out.wav").replaceWithText ("keep me"));

    // Two seconds of 24-bit stereo need 576 KB.
    const auto result = runHost ({ "render", folder.path ("clip.wav"), folder.path ("small/out.wav") });

    expectDiskFullError (result);
    EXPECT_EQ (small.getChildFile ("out.wav").loadFileAsString(), "keep me");
    EXPECT_EQ (smallFileNames(), juce::StringArray ({ "out.wav" })) << "no temporary file is left";
}

TEST_F (HostDiskFullTest, SmallRenderIntoAFullDiskIsAnError)
{
    // 50 ms of mono: less than any write buffer holds.
    const auto input = folder.file ("short.wav");
    {
        // 2400 frames at 48 kHz is 50 ms; rendered at 24 bits, the samples take 7200 bytes.
        juce::AudioBuffer<float> tone (1, 2400);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.25f * std::sin (0.05f * (float) i));
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            input.createOutputStream().release(), 48000.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples()));
    }
    // With the disk already full, even this small output must fail, so the error has to be
    // reported when the buffered data is flushed or the file closed.
    fillUp();

    const auto result = runHost ({ "render", input.getFullPathName().toStdString(), folder.path ("small/out.wav") });

    expectDiskFullError (result);
    // "filler" is the file left by fill, and it must be the only one.
    EXPECT_EQ (smallFileNames(), juce::StringArray ({ "filler" })) << "no output and no temporary file";
}

TEST_F (HostDiskFullTest, StateThatDoesNotFitLeavesTheOldStateAndWritesNoOutput)
{
    ASSERT_TRUE (small.getChildFile ("a.state").replaceWithText ("old state"));
    fillUp();

    const auto result = runHost ({ "render", folder.path ("clip.wav"), folder.path ("out.wav"),
                                   "--save-state", folder.path ("small/a.state") });

    expectDiskFullError (result);
    EXPECT_EQ (small.getChildFile ("a.state").loadFileAsString(), "old state");
    EXPECT_EQ (smallFileNames(), juce::StringArray ({ "a.state", "filler" })) << "no temporary file is left";
    // out.wav would go to the roomy scratch folder, yet it must be absent: a failed state write
    // keeps the render's output from appearing as well.
    EXPECT_EQ (folder.fileNames(), juce::StringArray ({ "clip.wav" })) << "the output is not written either";
}
} // namespace
