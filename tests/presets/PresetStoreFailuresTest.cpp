// Saving a preset where the disk refuses it: the old preset stays as it
// was, and nothing half-written is left beside it.

#include "PresetTestSupport.h"
#include "processor/PluginProcessor.h"
#include "tests/support/AsNobody.h"
#include "tests/support/SmallDisk.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
using namespace PresetTestSupport;

const juce::MemoryBlock oldPreset (juce::String::repeatedString ("old preset ", 500).toRawUTF8(), 5500);

// The store of a processor, pointed at a folder other than the user's.
struct StoreIn
{
    explicit StoreIn (const juce::File& folder)
        : store (processor, *processor.valueTreeState, *processor.sharedState, folder, ".fwp")
    {
    }

    VelmarchAudioProcessor processor;
    ProcessorPresetManager store;
};

TEST (PresetStoreFailures, SavingOverAWritablePresetInAReadOnlyFolderKeepsTheOldPreset)
{
    AsNobody::ScratchFolder scratch;
    const auto folder = scratch.folder.getChildFile ("Presets");
    StoreIn setup (folder);
    const auto target = folder.getChildFile ("Crunch.fwp");
    ASSERT_TRUE (target.replaceWithData (oldPreset.getData(), oldPreset.getSize()));
    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0666), 0);
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);
    const auto before = namesIn (folder);

    const auto save = [&] {
        // The folder must really be closed to this user, else the case
        // would not be shown.
        if (::access (folder.getFullPathName().toRawUTF8(), W_OK) == 0)
            return 2;
        setup.store.savePresetInternal (nullptr, target);
        return 0;
    };

    if (::geteuid() == 0)
    {
        const auto code = AsNobody::run (save);
        if (code == -1)
            GTEST_SKIP() << "runs as root and cannot become the user nobody, so the folder cannot be made read-only";
        ASSERT_EQ (code, 0) << "the child saved with write access to the folder, or failed";
    }
    else
    {
        ASSERT_EQ (save(), 0);
    }

    EXPECT_EQ (bytesOf (target), oldPreset) << "the old preset, not old bytes followed by new ones";
    EXPECT_EQ (namesIn (folder), before);
}

TEST (PresetStoreFailures, SavingOnAFullDiskKeepsTheOldPreset)
{
    AsNobody::ScratchFolder scratch;
    SmallDisk disk (scratch.folder.getChildFile ("Presets"));
    if (! disk.mounted)
        GTEST_SKIP() << disk.problem.toStdString();

    StoreIn setup (disk.folder);
    const auto target = disk.folder.getChildFile ("Crunch.fwp");
    ASSERT_TRUE (target.replaceWithData (oldPreset.getData(), oldPreset.getSize()));
    ASSERT_TRUE (disk.fill());
    const auto before = namesIn (disk.folder);
    ASSERT_TRUE (before.contains ("filler"));

    setup.store.savePresetInternal (nullptr, target);

    EXPECT_EQ (bytesOf (target), oldPreset);
    EXPECT_EQ (namesIn (disk.folder), before);
}

TEST (PresetStoreFailures, ADefaultPresetLeftEmptyByAFullDiskIsWrittenAtTheNextStart)
{
    AsNobody::ScratchFolder scratch;
    SmallDisk disk (scratch.folder.getChildFile ("Presets"));
    if (! disk.mounted)
        GTEST_SKIP() << disk.problem.toStdString();

    const auto defaultPreset = disk.folder.getChildFile ("Default.fwp");
    ASSERT_TRUE (disk.fill());
    {
        StoreIn firstStart (disk.folder);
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
