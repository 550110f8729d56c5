/*
 * Checks that replacing a preset file either succeeds whole or leaves the old bytes untouched,
 * with no temporary file left beside it. A parameterised suite hands
 * PresetFileWriter::replaceContent write functions that fail in different ways, and one test
 * checks the normal path. The store tests drive ProcessorPresetManager::savePresetInternal into a
 * read-only folder (as the user "nobody" when running as root) and onto a tiny tmpfs filled to the
 * brim. A last test checks that an empty default preset is rewritten at the next start. SmallDisk
 * is declared after ScratchFolder, so it is destroyed first and the tmpfs is unmounted before the
 * folder is deleted.
 */
#include "PresetTestSupport.h"
#include "presets/PresetFileWriter.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace
{
using namespace PresetTestSupport;

// "old preset " is 11 bytes, so 500 repeats give exactly the 5500 bytes copied, with no
// terminator; being longer than the new preset, any partial or in-place write would show in the
// comparison.
const juce::MemoryBlock oldPreset (juce::String::repeatedString ("old preset ", 500).toRawUTF8(), 5500);

// Returns a fresh 3300-byte block on each call (11 × 300), so the expected bytes can be rebuilt
// for comparison.
juce::MemoryBlock newPreset()
{
    return juce::MemoryBlock (juce::String::repeatedString ("new preset ", 300).toRawUTF8(), 3300);
}

// A folder of its own under the system's temporary folder, removed at the
// end. Other users may pass through it, which the read-only test needs.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        // createTempFile only picks an unused name; the next line turns it into a folder.
        folder = juce::File::createTempFile ("presets");
        folder.createDirectory();
        folder.setExecutePermission (true);
        ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
    }

    // A test may leave a subfolder at 0555, which would stop deleteRecursively from removing its
    // entries, so every folder is reopened first.
    ~ScratchFolder()
    {
        ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findDirectories))
            ::chmod (entry.getFile().getFullPathName().toRawUTF8(), 0755);
        folder.deleteRecursively();
    }

    juce::File folder;
};

// A write that fails somewhere, as a full disk or a lost device would.
struct FailingWriteCase
{
    const char* name;
    // The function replaceContent uses to put the content into its stream; each case below returns
    // false or writes short.
    PresetFileWriter::WriteFunction write;
};

class FailingWrite : public ::testing::TestWithParam<FailingWriteCase>
{
};

// The target holds the old preset before the call; afterwards it must hold the same bytes, and the
// folder must list only it.
TEST_P (FailingWrite, LeavesTheOldFileByteForByteAndNoTemporaryFile)
{
    ScratchFolder scratch;
    const auto target = scratch.folder.getChildFile ("Crunch.fwp");
    ASSERT_TRUE (target.replaceWithData (oldPreset.getData(), oldPreset.getSize()));

    EXPECT_FALSE (PresetFileWriter::replaceContent (target, newPreset(), GetParam().write));

    EXPECT_EQ (bytesOf (target), oldPreset);
    EXPECT_EQ (namesIn (scratch.folder), juce::StringArray ("Crunch.fwp"));
}

INSTANTIATE_TEST_SUITE_P (
    PresetFileWriter,
    FailingWrite,
    ::testing::Values (
        FailingWriteCase { "FailsHalfway",
                           [] (juce::OutputStream& stream, const juce::MemoryBlock& content)
                           {
                               // Writes 1650 of the 3300 bytes and then reports failure.
                               stream.write (content.getData(), content.getSize() / 2);
                               return false;
                           } },
        FailingWriteCase { "WritesShortButReportsSuccess",
                           [] (juce::OutputStream& stream, const juce::MemoryBlock& content)
                           {
                               // Writes 3299 bytes and returns whatever the stream reports, so
                               // replaceContent must notice the missing byte itself to return
                               // false.
                               return stream.write (content.getData(), content.getSize() - 1);
                           } },
        FailingWriteCase { "WritesNothing",
                           [] (juce::OutputStream&, const juce::MemoryBlock&) { return false; } }),
    CaseName());

// Uses the default write function, since none is passed.
TEST (PresetFileWriter, ReplacesTheContentWholeAndLeavesNoTemporaryFile)
{
    ScratchFolder scratch;
    const auto target = scratch.folder.getChildFile ("Crunch.fwp");
    ASSERT_TRUE (target.replaceWithData (oldPreset.getData(), oldPreset.getSize()));

    EXPECT_TRUE (PresetFileWriter::replaceContent (target, newPreset()));

    EXPECT_EQ (bytesOf (target), newPreset());
    EXPECT_EQ (namesIn (scratch.folder), juce::StringArray ("Crunch.fwp"));
}

// The store of a processor, pointed at a folder other than the user's.
struct StoreIn
{
    // processor is declared before store, so it is fully built when the store's constructor reads
    // its valueTreeState.
    explicit StoreIn (const juce::File& folder)
        : store (processor, *processor.valueTreeState, folder, ".fwp")
    {
    }

    VelmarchAudioProcessor processor;
    ProcessorPresetManager store;
};

// Runs `action` in a child process as the user "nobody"; returns the child's
// exit code, or -1 when the child could not become that user.
int runAsNobody (const std::function<int()>& action)
{
    // getpwnam returns null when the system has no such user; the caller then skips.
    const auto* nobody = ::getpwnam ("nobody");
    if (nobody == nullptr)
        return -1;

    // The group is dropped before the user, because once setuid gives up root the process can no
    // longer change its group. _exit leaves without running exit handlers copied from the parent.
    const auto child = ::fork();
    if (child == 0)
    {
        if (::setgid (nobody->pw_gid) != 0 || ::setuid (nobody->pw_uid) != 0)
            ::_exit (100);
        ::_exit (action());
    }

    int status = 0;
    ::waitpid (child, &status, 0);
    // A child killed by a signal yields 101. An action returning 100 would be read as -1, the same
    // as a failed switch.
    const auto code = WIFEXITED (status) ? WEXITSTATUS (status) : 101;
    return code == 100 ? -1 : code;
}

// The file stays writable (0666) while its folder is 0555, so a temporary file cannot be created
// beside it, yet the file itself could still be overwritten in place.
TEST (PresetStoreFailures, SavingOverAWritablePresetInAReadOnlyFolderKeepsTheOldPreset)
{
    ScratchFolder scratch;
    const auto folder = scratch.folder.getChildFile ("Presets");
    StoreIn setup (folder);
    const auto target = folder.getChildFile ("Crunch.fwp");
    ASSERT_TRUE (target.replaceWithData (oldPreset.getData(), oldPreset.getSize()));
    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0666), 0);
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);
    const auto before = namesIn (folder);

    const auto save = [&]
    {
        // The folder must really be closed to this user, else the case
        // would not be shown.
        if (::access (folder.getFullPathName().toRawUTF8(), W_OK) == 0)
            return 2;
        setup.store.savePresetInternal (nullptr, target);
        return 0;
    };

    // Root ignores mode bits, so the save must run as nobody in a child; ScratchFolder's 0755 lets
    // that user reach the folder.
    if (::geteuid() == 0)
    {
        const auto code = runAsNobody (save);
        if (code == -1)
            GTEST_SKIP() << "runs as root and cannot become the user nobody, so the folder cannot be made read-only";
        // 2 means the access check still found the folder writable.
        ASSERT_EQ (code, 0) << "the child saved with write access to the folder, or failed";
    }
    else
    {
        ASSERT_EQ (save(), 0);
    }

    EXPECT_EQ (bytesOf (target), oldPreset) << "the old preset, not old bytes followed by new ones";
    EXPECT_EQ (namesIn (folder), before);
}

// A small tmpfs mounted over a folder for one test, unmounted afterwards.
class SmallDisk
{
public:
    // Only root may mount, so otherwise problem holds the reason the tests skip. The tmpfs is
    // capped at 256 KiB, which keeps filling it quick.
    explicit SmallDisk (const juce::File& mountPoint) : folder (mountPoint)
    {
        folder.createDirectory();
        if (::geteuid() != 0)
        {
            problem = "needs root to mount a small tmpfs";
            return;
        }

        if (::mount ("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs", 0, "size=256k") != 0)
            problem = "cannot mount a tmpfs: " + juce::String (std::strerror (errno));
        else
            mounted = true;
    }

    ~SmallDisk()
    {
        // MNT_DETACH detaches the mount even if something still holds a file open on it.
        if (mounted)
            ::umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);
    }

    // Fills what is left of the disk with one file.
    void fill() const
    {
        // Writes zeroed 4096-byte chunks, flushing each so a full disk shows up at once, until a
        // write or the stream status fails; the filler file then takes up all the space left.
        juce::FileOutputStream filler (folder.getChildFile ("filler"));
        const juce::MemoryBlock chunk (4096, true);
        while (filler.write (chunk.getData(), chunk.getSize()) && filler.getStatus().wasOk())
            filler.flush();
    }

    juce::File folder;
    juce::String problem;
    bool mounted = false;
};

TEST (PresetStoreFailures, SavingOnAFullDiskKeepsTheOldPreset)
{
    ScratchFolder scratch;
    SmallDisk disk (scratch.folder.getChildFile ("Presets"));
    if (! disk.mounted)
        GTEST_SKIP() << disk.problem.toStdString();

    StoreIn setup (disk.folder);
    const auto target = disk.folder.getChildFile ("Crunch.fwp");
    ASSERT_TRUE (target.replaceWithData (oldPreset.getData(), oldPreset.getSize()));
    disk.fill();
    const auto before = namesIn (disk.folder);
    // Proves fill actually created the filler file.
    ASSERT_TRUE (before.contains ("filler"));

    setup.store.savePresetInternal (nullptr, target);

    EXPECT_EQ (bytesOf (target), oldPreset);
    EXPECT_EQ (namesIn (disk.folder), before);
}

// With the disk full, the first start must leave no Default.fwp. After space is freed, an empty
// Default.fwp is created, and the next start must overwrite it with the processor's state.
TEST (PresetStoreFailures, ADefaultPresetLeftEmptyByAFullDiskIsWrittenAtTheNextStart)
{
    ScratchFolder scratch;
    SmallDisk disk (scratch.folder.getChildFile ("Presets"));
    if (! disk.mounted)
        GTEST_SKIP() << disk.problem.toStdString();

    const auto defaultPreset = disk.folder.getChildFile ("Default.fwp");
    disk.fill();
    {
        StoreIn firstStart (disk.folder);
        // The braces destroy this store before the disk is freed and the next one starts.
        EXPECT_FALSE (defaultPreset.exists()) << "nothing half-written is left on the full disk";
    }

    // The disk has room again, and an empty file is what older versions
    // left behind.
    disk.folder.getChildFile ("filler").deleteFile();
    ASSERT_TRUE (defaultPreset.create());
    StoreIn nextStart (disk.folder);

    juce::MemoryBlock state;
    nextStart.processor.getStateInformation (state);
    EXPECT_EQ (bytesOf (defaultPreset), state);
}
} // namespace
