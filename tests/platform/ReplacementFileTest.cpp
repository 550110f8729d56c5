// The checked replacement of a file's content, with each step it takes
// failing in turn and with the disk refusing it: the target must then stay as
// it was, and nothing be left beside it.

#include "platform/ReplacementFile.h"
#include "tests/support/AsNobody.h"
#include "tests/support/SmallDisk.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The old content is 500 repeats of a 12-character phrase, 6000 bytes, and the new one 300
// repeats, 3600 bytes. A replacement that wrote over the old file in place would leave 2400 old
// bytes after the new ones, and the content checks would catch them.
const std::string oldContent = juce::String::repeatedString ("old content ", 500).toStdString();
const std::string newContent = juce::String::repeatedString ("new content ", 300).toStdString();

std::string pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

std::string contentOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes.toString().toStdString();
}

// Every name in `folder`, hidden ones included, sorted.
juce::StringArray entriesOf (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());
    // Sorting case-sensitively makes two listings equal only when they hold the same names with
    // the same case.
    names.sort (false);
    return names;
}

// Like a failing POSIX call, this sets errno and returns -1, so the reported error carries that
// errno's text, "No space left on device".
ssize_t writeFailsForNoSpace (int, const void*, size_t)
{
    errno = ENOSPC;
    return -1;
}

// This returns 0 without setting errno; the WriteWritesNothing case expects the error to say
// "nothing was written".
ssize_t writeWritesNothing (int, const void*, size_t)
{
    return 0;
}

// Takes the first kilobyte, then finds the disk full.
ssize_t writeFailsHalfway (int fd, const void* data, size_t size)
{
    // The current offset tells a first call from a later one. At offset 0 it writes at most 1024
    // bytes; for 3600 bytes of new content the next call, at offset 1024, fails with ENOSPC and
    // leaves a partial temporary file behind it.
    if (::lseek (fd, 0, SEEK_CUR) > 0)
        return writeFailsForNoSpace (fd, data, size);
    return ::write (fd, data, std::min<size_t> (size, 1024));
}

// Accepts one byte at a time, as a write interrupted by a signal may.
ssize_t writeOneByteAtATime (int fd, const void* data, size_t size)
{
    // Writing 3600 bytes this way takes 3600 calls, and the case expects success, so the
    // replacement must keep writing after each short write.
    return ::write (fd, data, size > 0 ? 1 : 0);
}

int fsyncFailsForInputOutput (int)
{
    errno = EIO;
    return -1;
}

// The real descriptor is closed first, so only the reported result fails.
int closeFailsForQuota (int fd)
{
    ::close (fd);
    errno = EDQUOT;
    return -1;
}

int renameFailsAcrossDevices (const char*, const char*)
{
    errno = EXDEV;
    return -1;
}

// These are the real calls; each case takes from them every member it does not replace.
const ReplacementFile::SystemCalls& posix = ReplacementFile::SystemCalls::posix();

// Where the target lies.
enum class Place
{
    besideItsOldFile,
    aloneInItsFolder,
    // The folder is a small disk mounted for the test and filled after the old file is written.
    onAFullDisk,
    // The folder has its write permission removed before the replacement.
    inAReadOnlyFolder,
    // The target's own path is a directory.
    whereAFolderIs,
    // The folder is never created.
    inAMissingFolder
};

struct ReplacementCase
{
    const char* name;
    juce::String targetName;
    Place place;
    // The calls are given in the order write, fsync, close, rename.
    ReplacementFile::SystemCalls calls;
    // A part of the error that the replacement reports; none when it succeeds.
    const char* failure;
};

// With this, gtest prints a case by its name rather than as raw bytes.
void PrintTo (const ReplacementCase& testCase, std::ostream* out) { *out << testCase.name; }

// 251 characters plus ".fwp" make a 255-byte name.
const juce::String longestName = juce::String::repeatedString ("x", 251) + ".fwp";
// This name is also asserted to be 255 bytes long, so any suffix added for the temporary name
// means cutting into the two-byte characters.
const juce::String longestNameOfTwoByteCharacters = juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")), 125) + "x.fwp";

class Replacement : public ::testing::TestWithParam<ReplacementCase>
{
protected:
    // What a replacement of the target's content with `newContent` gives.
    struct Outcome
    {
        bool replaced = false;
        std::string error;
    };

    // commit runs only when the write succeeded, and the error is read in either case. The
    // ReplacementFile goes out of scope on return, so whatever its destructor does is done before
    // the caller lists the folder.
    Outcome replace() const
    {
        ReplacementFile file (pathOf (target), GetParam().calls);
        Outcome outcome;
        outcome.replaced = file.write (newContent.data(), newContent.size()) && file.commit();
        outcome.error = file.getError();
        return outcome;
    }

    // Runs the replacement where the folder is closed to this process:
    // as the user "nobody" where permissions do not bind it. Returns 0 when
    // the replacement failed as the case expects, -1 when the folder
    // cannot be closed to this process.
    int replaceWhereTheFolderIsClosed (Outcome& outcome) const
    {
        // The lambda gives -1 when the folder is still writable, 1 when the outcome disagrees with
        // the case (it replaced the file, or its error lacks the expected text), and 0 when it
        // failed as expected.
        const auto replaceInClosedFolder = [this, &outcome] {
            if (::access (pathOf (folder).c_str(), W_OK) == 0)
                return -1;
            outcome = replace();
            return outcome.replaced || outcome.error.find (GetParam().failure) == std::string::npos ? 1 : 0;
        };

        // A process that is not root is bound by the mode, so it runs directly.
        if (::geteuid() != 0)
            return replaceInClosedFolder();

        const auto code = AsNobody::run ([&] {
            const auto result = replaceInClosedFolder();
            // The result comes back only as a code from AsNobody::run, so -1 travels as 2 and is
            // mapped back below.
            return result == -1 ? 2 : result;
        });
        // The outcome itself does not come back from the run, so it is set to what an expected
        // failure gives; the code says whether that is what happened.
        outcome = { false, GetParam().failure };
        return code == 2 ? -1 : code;
    }

    AsNobody::ScratchFolder scratch;
    // The folder is not created here; each Place decides whether it exists and what it holds.
    juce::File folder = scratch.folder.getChildFile ("folder");
    juce::File target = folder.getChildFile (GetParam().targetName);
};

TEST_P (Replacement, GivesTheWholeNewContentOrLeavesTheOldFileAndNothingBeside)
{
    std::unique_ptr<SmallDisk> disk;
    // Every Place has its own case, so there is no default.
    switch (GetParam().place)
    {
        case Place::onAFullDisk:
            // The small disk is mounted on the folder; the case is skipped where no disk can be
            // mounted.
            disk = std::make_unique<SmallDisk> (folder);
            if (! disk->mounted)
                GTEST_SKIP() << disk->problem.toStdString();
            break;
        case Place::whereAFolderIs:
            ASSERT_TRUE (target.createDirectory());
            break;
        case Place::inAMissingFolder:
            break;
        case Place::besideItsOldFile:
        case Place::aloneInItsFolder:
        case Place::inAReadOnlyFolder:
            ASSERT_TRUE (folder.createDirectory());
    }

    // Only these three places start with an old file in the folder.
    const auto hasOldFile = GetParam().place != Place::aloneInItsFolder && GetParam().place != Place::whereAFolderIs
                            && GetParam().place != Place::inAMissingFolder;
    if (hasOldFile)
    {
        // Written directly: replaceWithText's own temporary name would not
        // fit beside the longest names.
        juce::FileOutputStream stream (target);
        ASSERT_TRUE (stream.openedOk());
        ASSERT_TRUE (stream.write (oldContent.data(), oldContent.size()));
    }
    if (disk != nullptr)
    {
        // The disk is filled after the old file exists, so the old file stays while there is no
        // room for the new one.
        ASSERT_TRUE (disk->fill());
    }
    // This listing includes the old file; a failure must leave exactly this listing.
    const auto entriesBefore = entriesOf (folder);

    Outcome outcome;
    if (GetParam().place == Place::inAReadOnlyFolder)
    {
        // Mode 0555 removes write permission for everyone, so nothing new can be created in the
        // folder.
        ASSERT_EQ (::chmod (pathOf (folder).c_str(), 0555), 0);
        const auto code = replaceWhereTheFolderIsClosed (outcome);
        if (code == -1)
            GTEST_SKIP() << "the folder cannot be closed to this process";
        ASSERT_EQ (code, 0) << "the replacement in the closed folder did not fail as expected";
    }
    else
    {
        outcome = replace();
    }

    if (GetParam().failure == nullptr)
    {
        EXPECT_TRUE (outcome.replaced) << outcome.error;
        EXPECT_EQ (outcome.error, "");
        EXPECT_EQ (contentOf (target), newContent);
        // addIfNotAlreadyThere adds the target only for NoOldFile; where an old file existed, the
        // expected listing stays as it was.
        auto expectedEntries = entriesBefore;
        expectedEntries.addIfNotAlreadyThere (GetParam().targetName);
        expectedEntries.sort (false);
        EXPECT_EQ (entriesOf (folder), expectedEntries);
        return;
    }

    EXPECT_FALSE (outcome.replaced);
    EXPECT_NE (outcome.error.find (GetParam().failure), std::string::npos) << outcome.error;
    // Only for the other places must the error also name the target as "cannot write" followed by
    // its path.
    if (GetParam().place != Place::inAMissingFolder && GetParam().place != Place::inAReadOnlyFolder)
    {
        EXPECT_NE (outcome.error.find ("cannot write " + pathOf (target)), std::string::npos) << outcome.error;
    }

    if (hasOldFile)
    {
        EXPECT_EQ (contentOf (target), oldContent) << "the old file, not old bytes followed by new ones";
    }
    EXPECT_EQ (entriesOf (folder), entriesBefore) << "no temporary file is left";
    // TargetIsAFolder must still be a folder, and no other place may end with a folder at the
    // target's path.
    EXPECT_EQ (target.isDirectory(), GetParam().place == Place::whereAFolderIs);
}

// Each case's name becomes its test name through the last argument.
INSTANTIATE_TEST_SUITE_P (
    ReplacementFile, Replacement,
    ::testing::Values (
        ReplacementCase { "ShortName", "Crunch.fwp", Place::besideItsOldFile, posix, nullptr },
        ReplacementCase { "LongestName", longestName, Place::besideItsOldFile, posix, nullptr },
        ReplacementCase { "LongestNameOfTwoByteCharacters", longestNameOfTwoByteCharacters, Place::besideItsOldFile, posix, nullptr },
        ReplacementCase { "NoOldFile", "Crunch.fwp", Place::aloneInItsFolder, posix, nullptr },
        // clang-format off
        ReplacementCase { "WritesOneByteAtATime", "out.wav", Place::besideItsOldFile,
                          { writeOneByteAtATime, posix.fsync, posix.close, posix.rename }, nullptr },
        ReplacementCase { "WriteFails", "out.wav", Place::besideItsOldFile,
                          { writeFailsForNoSpace, posix.fsync, posix.close, posix.rename }, "No space left on device" },
        ReplacementCase { "WriteFailsHalfway", "out.wav", Place::besideItsOldFile,
                          { writeFailsHalfway, posix.fsync, posix.close, posix.rename }, "No space left on device" },
        ReplacementCase { "WriteWritesNothing", "out.wav", Place::besideItsOldFile,
                          { writeWritesNothing, posix.fsync, posix.close, posix.rename }, "nothing was written" },
        ReplacementCase { "FlushFails", "out.wav", Place::besideItsOldFile,
                          { posix.write, fsyncFailsForInputOutput, posix.close, posix.rename }, "Input/output error" },
        ReplacementCase { "CloseFails", "out.wav", Place::besideItsOldFile,
                          { posix.write, posix.fsync, closeFailsForQuota, posix.rename }, "quota exceeded" },
        ReplacementCase { "RenameFails", "out.wav", Place::besideItsOldFile,
                          { posix.write, posix.fsync, posix.close, renameFailsAcrossDevices }, "cross-device link" },
        // clang-format on
        ReplacementCase { "DiskFull", "Crunch.fwp", Place::onAFullDisk, posix, "No space left on device" },
        ReplacementCase { "ReadOnlyFolder", "Crunch.fwp", Place::inAReadOnlyFolder, posix, "Permission denied" },
        ReplacementCase { "TargetIsAFolder", "Wm33.json", Place::whereAFolderIs, posix, "it is a folder" },
        ReplacementCase { "FolderIsMissing", "Wm33.json", Place::inAMissingFolder, posix, "output folder does not exist" }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (ReplacementFile, ReplacesTheTargetOnlyAtTheRenameFromARecognisableTemporaryFileBesideIt)
{
    const AsNobody::ScratchFolder scratch;
    const auto target = scratch.folder.getChildFile ("out.wav");
    ASSERT_TRUE (target.replaceWithText ("old contents"));

    ReplacementFile file (pathOf (target));
    // The temporary path is known before any write.
    const juce::File temporary (file.getTemporaryPath());
    EXPECT_EQ (temporary.getParentDirectory(), scratch.folder);
    // The name starts with a dot and the target's name and ends in ".tmp", in the target's own
    // folder, so the rename stays within one folder.
    EXPECT_TRUE (temporary.getFileName().startsWith (".zentrile-out.wav-")) << temporary.getFileName();
    EXPECT_TRUE (temporary.getFileName().endsWith (".tmp")) << temporary.getFileName();
    EXPECT_TRUE (ReplacementFile::isTemporaryFileFor (temporary.getFileName().toStdString(), "out.wav"));
    // "out.wa" is a prefix of the target's name, and it must not match: the whole target name has
    // to be found.
    EXPECT_FALSE (ReplacementFile::isTemporaryFileFor (temporary.getFileName().toStdString(), "out.wa"));
    EXPECT_FALSE (ReplacementFile::isTemporaryFileFor (temporary.getFileName().toStdString(), "Wm31.json"));

    // A header written last, in front of the body, as audio files have.
    ASSERT_TRUE (file.write ("....body", 8));
    // Going back to offset 0 overwrites "...." with "head", and the position afterwards is 4, not
    // the 8 bytes written before.
    ASSERT_TRUE (file.setPosition (0));
    ASSERT_TRUE (file.write ("head", 4));
    EXPECT_EQ (file.getPosition(), 4);
    ASSERT_TRUE (file.finishWriting());
    EXPECT_EQ (target.loadFileAsString(), "old contents") << "the target is untouched until the rename";

    // The target changes only here; afterwards just "out.wav" is left, so the temporary file
    // became it.
    ASSERT_TRUE (file.replaceTarget());
    EXPECT_EQ (target.loadFileAsString(), "headbody");
    EXPECT_EQ (entriesOf (scratch.folder), juce::StringArray ({ "out.wav" }));
}

TEST (ReplacementFile, TemporaryNamesOfTheLongestTargetsFitAndAreRecognised)
{
    const AsNobody::ScratchFolder scratch;
    // The last one is cut inside a two-byte character.
    const juce::String oddName = "x" + juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")), 127);
    for (const auto& name : { longestName, longestNameOfTwoByteCharacters, oddName })
    {
        ASSERT_EQ (name.getNumBytesAsUTF8(), 255u);
        ReplacementFile file (pathOf (scratch.folder.getChildFile (name)));
        ASSERT_TRUE (file.isOpen()) << file.getError();

        const auto& path = file.getTemporaryPath();
        // The name is what follows the last '/' of the temporary path.
        const auto temporaryName = path.substr (path.find_last_of ('/') + 1);
        EXPECT_LE (temporaryName.size(), 255u);
        // Valid UTF-8 shows that shortening the name did not split a character.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (temporaryName.c_str(), (int) temporaryName.size())) << temporaryName;
        EXPECT_TRUE (ReplacementFile::isTemporaryFileFor (temporaryName, name.toStdString())) << temporaryName;
    }
}

TEST (ReplacementFile, RemovesItsTemporaryFileWhenAbandoned)
{
    const AsNobody::ScratchFolder scratch;
    {
        ReplacementFile file (pathOf (scratch.folder.getChildFile ("out.wav")));
        ASSERT_TRUE (file.write ("abc", 3));
        // The only entry is the temporary file; the target does not exist yet.
        EXPECT_EQ (entriesOf (scratch.folder).size(), 1);
    }
    // With neither commit nor replaceTarget called, leaving the scope removes the temporary file,
    // and no target appears.
    EXPECT_TRUE (entriesOf (scratch.folder).isEmpty());
}
} // namespace
