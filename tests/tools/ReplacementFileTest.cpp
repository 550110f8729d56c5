// The host's checked file replacement, with each system call it makes
// failing in turn: the target must stay as it was and nothing be left beside it.

#include "tests/tools/CommandRunner.h"
#include "tools/host/HostError.h"
#include "tools/host/ReplacementFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include <unistd.h>

namespace
{
// Reports a full disk without writing anything.
ssize_t writeFails (int, const void*, size_t)
{
    errno = ENOSPC;
    return -1;
}

// Accepts one byte at a time, as a write interrupted by a signal may.
ssize_t writeOneByte (int fd, const void* data, size_t size)
{
    // Passes on one byte per call, so the data only arrives whole if the replacement keeps writing
    // after short counts.
    return ::write (fd, data, size > 0 ? 1 : 0);
}

int fsyncFails (int)
{
    errno = EIO;
    return -1;
}

// Closes the descriptor for real and only then reports a quota error, so no descriptor stays open
// and the error surfaces after the data has been written.
int closeFails (int fd)
{
    ::close (fd);
    errno = EDQUOT;
    return -1;
}

int renameFails (const char*, const char*)
{
    errno = EXDEV;
    return -1;
}

// One case: the label that names it, the system-call table with one entry replaced by a failing
// one, and text the error message must contain.
struct FailingCall
{
    const char* description;
    ReplacementFile::SystemCalls calls;
    const char* message;
};

// Google Test prints parameters through PrintTo; this makes a failing case show its label.
void PrintTo (const FailingCall& testCase, std::ostream* out) { *out << testCase.description; }

class ReplacementFileFailureTest : public ::testing::TestWithParam<FailingCall>
{
protected:
    // Every case starts from a target with known contents, which must still be there after the
    // failure.
    void SetUp() override { ASSERT_TRUE (folder.file ("target.dat").replaceWithText ("old contents")); }

    ScratchFolder folder;
};

TEST_P (ReplacementFileFailureTest, LeavesTheTargetAsItWasAndNoTemporaryFile)
{
    const auto target = folder.file ("target.dat");

    try
    {
        // throwWriteError is only reached when write returns false; otherwise commit must throw,
        // and reaching FAIL means neither reported the injected error.
        ReplacementFile file (target, GetParam().calls);
        const std::string data = "new contents";
        if (! file.write (data.data(), data.size()))
            file.throwWriteError();
        file.commit();
        FAIL() << "the failure went unreported";
    }
    catch (const HostError& error)
    {
        EXPECT_EQ (error.exitCode(), 1);
        // The message must name the target's full path and contain the system's description of the
        // injected errno.
        EXPECT_NE (std::string (error.what()).find ("cannot write " + target.getFullPathName().toStdString()),
                   std::string::npos) << error.what();
        EXPECT_NE (std::string (error.what()).find (GetParam().message), std::string::npos) << error.what();
    }

    EXPECT_EQ (target.loadFileAsString(), "old contents");
    EXPECT_EQ (folder.fileNames(), juce::StringArray ({ "target.dat" }));
}

// Each case below copies this table and swaps in exactly one failing call.
const ReplacementFile::SystemCalls& posix = ReplacementFile::SystemCalls::posix();

// The last argument names each instance after its label, so a report shows which call failed.
INSTANTIATE_TEST_SUITE_P (
    Calls, ReplacementFileFailureTest,
    ::testing::Values (FailingCall { "write", { writeFails, posix.fsync, posix.close, posix.rename }, "No space left on device" },
                       FailingCall { "flush", { posix.write, fsyncFails, posix.close, posix.rename }, "Input/output error" },
                       FailingCall { "close", { posix.write, posix.fsync, closeFails, posix.rename }, "quota exceeded" },
                       FailingCall { "rename", { posix.write, posix.fsync, posix.close, renameFails }, "cross-device link" }),
    [] (const auto& testCase) { return std::string (testCase.param.description); });

TEST (ReplacementFile, ReplacesTheTargetOnlyOnCommitUnderARecognisableTemporaryName)
{
    const ScratchFolder folder;
    const auto target = folder.file ("out.wav");
    ASSERT_TRUE (target.replaceWithText ("old contents"));

    // Real system calls throughout, except that writes accept one byte at a time.
    const ReplacementFile::SystemCalls slowWrites { writeOneByte, ::fsync, ::close, std::rename };
    ReplacementFile file (target, slowWrites);
    const auto temporaryName = file.getTemporaryFile().getFileName();
    EXPECT_TRUE (temporaryName.startsWith (".zentrile-host-out.wav-")) << temporaryName;
    EXPECT_TRUE (temporaryName.endsWith (".tmp")) << temporaryName;
    // The temporary file sits in the target's own folder; a rename between devices fails with
    // EXDEV, as the rename case shows.
    EXPECT_EQ (file.getTemporaryFile().getParentDirectory(), folder.file (""));

    const std::string data = "new contents";
    ASSERT_TRUE (file.write (data.data(), data.size()));
    // Before commit all written data goes only to the temporary file.
    EXPECT_EQ (target.loadFileAsString(), "old contents") << "the target is untouched until commit";

    file.commit();
    EXPECT_EQ (target.loadFileAsString(), "new contents");
    // After commit only the target is left; the temporary file has become it.
    EXPECT_EQ (folder.fileNames(), juce::StringArray ({ "out.wav" }));
}

TEST (ReplacementFile, RemovesItsTemporaryFileWhenAbandoned)
{
    const ScratchFolder folder;
    {
        ReplacementFile file (folder.file ("out.wav"));
        ASSERT_TRUE (file.write ("abc", 3));
        EXPECT_EQ (folder.fileNames().size(), 1);
    }
    // Destroying the file without commit removes the temporary file and leaves no target behind.
    EXPECT_TRUE (folder.fileNames().isEmpty());
}
} // namespace
