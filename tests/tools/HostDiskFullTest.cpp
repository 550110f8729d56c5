// zentrile-host writing into a filesystem too small for its output: a
// tmpfs of a few hundred KB that the test mounts itself, which needs root.
// Elsewhere the tests are skipped with the reason.

#include "tests/tools/CommandRunner.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace
{
class HostDiskFullTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "not running as root, so no small filesystem can be mounted for the disk-full case";

        ASSERT_TRUE (small.createDirectory());
        if (::mount ("tmpfs", small.getFullPathName().toRawUTF8(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0755") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs for the disk-full case: " << std::strerror (errno);
        mounted = true;

        const auto made = runCommand ({ ZENTRILE_DEMO_CLIP_PATH, folder.path ("clip.wav"), "--seconds", "2" });
        ASSERT_EQ (made.exitCode, 0) << made.err;
    }

    void TearDown() override
    {
        if (mounted)
            ::umount2 (small.getFullPathName().toRawUTF8(), MNT_DETACH);
    }

    // Fills the small filesystem to the last byte.
    void fillUp() const
    {
        const auto fd = ::open (small.getChildFile ("filler").getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE (fd, 0);
        const std::vector<char> page (4096, 'f');
        while (::write (fd, page.data(), page.size()) > 0)
        {
        }
        while (::write (fd, page.data(), 1) > 0)
        {
        }
        ::close (fd);
    }

    static CommandResult runHost (std::vector<std::string> arguments)
    {
        arguments.insert (arguments.begin(), ZENTRILE_HOST_PATH);
        return runCommand (arguments);
    }

    static void expectDiskFullError (const CommandResult& result)
    {
        EXPECT_EQ (result.exitCode, 1) << result.err;
        ASSERT_EQ (result.errorLines().size(), 1u) << result.err;
        EXPECT_NE (result.errorLines().front().find ("No space left on device"), std::string::npos) << result.err;
    }

    juce::StringArray smallFileNames() const
    {
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator (small, false, "*", juce::File::findFiles))
            names.add (entry.getFile().getFileName());
        names.sort (false);
        return names;
    }

    ScratchFolder folder;
    juce::File small = folder.file ("small");
    bool mounted = false;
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
        juce::AudioBuffer<float> tone (1, 2400);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.25f * std::sin (0.05f * (float) i));
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            input.createOutputStream().release(), 48000.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples()));
    }
    fillUp();

    const auto result = runHost ({ "render", input.getFullPathName().toStdString(), folder.path ("small/out.wav") });

    expectDiskFullError (result);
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
    EXPECT_EQ (folder.fileNames(), juce::StringArray ({ "clip.wav" })) << "the output is not written either";
}
} // namespace
