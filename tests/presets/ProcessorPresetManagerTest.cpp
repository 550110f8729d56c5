/*
 * Checks how the processor's preset manager uses its folder: what a start does with the folder and
 * with an existing or broken "Default.fwp", what savePresetInternal writes and which state
 * properties it changes and announces, what it asks the chooser when given no file, and which name
 * the save dialog proposes. Every fixture derives from PresetStore, so each test begins with no
 * preset folder and the processor it builds starts as on a first start. The presets live under the
 * test's temporary home, and the helpers come from PresetTestSupport.
 */
#include "PresetTestSupport.h"
#include "processor/PluginProcessor.h"
#include "support/Watchdog.h"
#include "tests/processor/CraftedStateBlobs.h"

#include <gtest/gtest.h>

namespace
{
using namespace PresetTestSupport;

class PresetStore : public ::testing::Test
{
protected:
    // Runs before each test, so every processor built in a test finds no folder and creates
    // "Default.fwp" itself; the tests that need a prepared folder create it only after this.
    void SetUp() override { removePresetFolders(); }
};

TEST_F (PresetStore, FirstStartCreatesTheFolderAndTheDefaultPreset)
{
    VelmarchAudioProcessor processor;

    const auto defaultPreset = presetFolder().getChildFile ("Default.fwp");
    ASSERT_TRUE (defaultPreset.existsAsFile());

    juce::MemoryBlock state;
    // The default preset must hold exactly what getStateInformation returns, byte for byte, not
    // just an equivalent tree.
    processor.getStateInformation (state);
    juce::MemoryBlock written;
    defaultPreset.loadFileAsData (written);
    EXPECT_EQ (written, state);

    const auto tree = readPreset (defaultPreset);
    EXPECT_EQ (tree["Current_Selected_Preset"].toString(), "Default");
    EXPECT_FALSE ((bool) tree["Preset_Has_Been_Modified"]);
    // Ten children is the count this build's state has; a change to the parameter set changes this
    // number.
    EXPECT_EQ (tree.getNumChildren(), 10);
}

TEST_F (PresetStore, AnExistingDefaultPresetIsNeverRewritten)
{
    ASSERT_TRUE (presetFolder().createDirectory());
    const auto defaultPreset = presetFolder().getChildFile ("Default.fwp");
    // A file the processor did not write, kept to show that its presence alone stops the start
    // from writing the default.
    defaultPreset.replaceWithText ("mine");

    VelmarchAudioProcessor processor;

    EXPECT_EQ (defaultPreset.loadFileAsString(), "mine");
}

TEST_F (PresetStore, ADirectoryNamedLikeTheDefaultPresetStays)
{
    const auto defaultPreset = presetFolder().getChildFile ("Default.fwp");
    ASSERT_TRUE (defaultPreset.createDirectory());

    VelmarchAudioProcessor processor;

    EXPECT_TRUE (defaultPreset.isDirectory());
    // The directory stays in place, yet the processor still reports "Default" as the selected
    // preset.
    EXPECT_EQ (processor.valueTreeState->state["Current_Selected_Preset"].toString(), "Default");
}

TEST_F (PresetStore, SavingReplacesTheFileAndCarriesTheNameInside)
{
    VelmarchAudioProcessor processor;
    auto& store = *processor.presetManager;
    const auto file = presetFolder().getChildFile ("Crunch.fwp");
    // Old content of 10,000 bytes, much longer than a state, so a write that kept the old tail
    // would fail the byte comparison below.
    file.replaceWithText (juce::String::repeatedString ("old bytes ", 1000));

    // Setting the mark first gives the save two real changes to make, the name from "Default" to
    // "Crunch" and the mark from true to false, which is where other's count of 2 comes from.
    processor.valueTreeState->state.setProperty ("Preset_Has_Been_Modified", true, nullptr);
    CountingListener excluded, other;
    processor.valueTreeState->state.addListener (&excluded);
    processor.valueTreeState->state.addListener (&other);

    // The first argument is a listener that hears none of the save's own property changes, while
    // every other listener hears them.
    store.savePresetInternal (&excluded, file);

    EXPECT_EQ (excluded.changes, 0);
    EXPECT_EQ (other.changes, 2);
    EXPECT_EQ (processor.valueTreeState->state["Current_Selected_Preset"].toString(), "Crunch");

    juce::MemoryBlock state, written;
    processor.getStateInformation (state);
    file.loadFileAsData (written);
    EXPECT_EQ (written, state) << "the file holds exactly one state";

    // Loaded later under another name, it brings back the name it was saved under.
    const auto renamed = presetFolder().getChildFile ("Renamed.fwp");
    // The move shows that the restored name comes from inside the file, not from its file name.
    ASSERT_TRUE (file.moveFileTo (renamed));
    processor.valueTreeState->state.setProperty ("Current_Selected_Preset", "Something else", nullptr);
    processor.valueTreeState->state.setProperty ("Preset_Has_Been_Modified", true, nullptr);
    juce::MemoryBlock preset;
    renamed.loadFileAsData (preset);
    processor.setStateInformation (preset.getData(), (int) preset.getSize());

    EXPECT_EQ (processor.valueTreeState->state["Current_Selected_Preset"].toString(), "Crunch");
    // Restoring a saved preset also clears the modified mark that was set just before.
    EXPECT_FALSE ((bool) processor.valueTreeState->state["Preset_Has_Been_Modified"]);
    processor.valueTreeState->state.removeListener (&excluded);
    processor.valueTreeState->state.removeListener (&other);
}

TEST_F (PresetStore, SavingUnchangedPropertiesNotifiesNobodyButStillWrites)
{
    VelmarchAudioProcessor processor;
    const auto file = presetFolder().getChildFile ("Default.fwp");
    // The file is deleted so that its existence afterwards proves the save wrote it.
    ASSERT_TRUE (file.deleteFile());

    CountingListener listener;
    processor.valueTreeState->state.addListener (&listener);
    // After the constructor the name is already "Default" and the mark false, so saving under
    // "Default.fwp" changes no property; nullptr excludes no listener.
    processor.presetManager->savePresetInternal (nullptr, file);
    processor.valueTreeState->state.removeListener (&listener);

    EXPECT_EQ (listener.changes, 0);
    EXPECT_TRUE (file.existsAsFile());
}

// Marks the preset modified at any other change of the state, as the preset
// list does.
struct MarkingListener : juce::ValueTree::Listener
{
    // ValueTree is a shared handle, so root is the processor's own state tree, not a copy.
    explicit MarkingListener (juce::ValueTree rootToMark) : root (rootToMark) {}

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
    {
        // Skipping the mark itself keeps the listener from reacting to its own change for ever.
        if (property != juce::Identifier ("Preset_Has_Been_Modified"))
            root.setProperty ("Preset_Has_Been_Modified", true, nullptr);
    }

    juce::ValueTree root;
};

TEST_F (PresetStore, ASaveRightAfterAParameterChangeHoldsTheNewValueUnmarked)
{
    VelmarchAudioProcessor processor;
    auto& state = processor.valueTreeState->state;
    MarkingListener list (state);
    state.addListener (&list);

    // Not yet in the tree: its timer has not caught up with the parameter.
    processor.valueTreeState->getParameter ("driveKnob")->setValueNotifyingHost (0.8f);
    const auto file = presetFolder().getChildFile ("Fresh.fwp");
    // Passing the marking listener as the excluded one keeps the save's own name and mark changes
    // from marking the preset modified again, so both the file and the live tree end unmarked.
    processor.presetManager->savePresetInternal (&list, file);
    state.removeListener (&list);

    const auto saved = readPreset (file);
    // The saved value is compared within a tolerance, since it is read back as a double.
    EXPECT_NEAR ((double) saved.getChildWithProperty ("id", "driveKnob")["value"], 0.4, 1e-6);
    EXPECT_EQ (saved["Current_Selected_Preset"].toString(), "Fresh");
    EXPECT_FALSE ((bool) saved["Preset_Has_Been_Modified"]);
    EXPECT_FALSE ((bool) state["Preset_Has_Been_Modified"]);
}

// What a later start does with a "Default.fwp" that is already there.
struct DefaultPresetCase
{
    // Also the test's name, through CaseName.
    const char* name;
    // Written to "Default.fwp" before the processor starts; empty means a 0-byte file.
    juce::MemoryBlock bytes;
    // True when the start must replace the file with the processor's state, false when it must
    // keep the bytes.
    bool rewritten;
};

juce::MemoryBlock stateWithOtherValues()
{
    // A readable state that differs from a fresh one in name, mark and driveKnob value, so a start
    // that rewrote it would be seen.
    juce::ValueTree state ("Zentrile", { { "Current_Selected_Preset", "Mine" }, { "Preset_Has_Been_Modified", true } });
    state.appendChild (juce::ValueTree ("PARAM", { { "id", "driveKnob" }, { "value", 0.9 } }), nullptr);
    return blobOf (state);
}

juce::MemoryBlock stateFixture (const char* name)
{
    juce::MemoryBlock bytes;
    // ZENTRILE_STATE_FIXTURES is the fixture folder's path given by the build.
    juce::File (ZENTRILE_STATE_FIXTURES).getChildFile (name).loadFileAsData (bytes);
    return bytes;
}

// A state the processor would take, were it not over 1 MB.
juce::MemoryBlock validStateOver1MB()
{
    // 1,100,000 characters of padding put the blob over 1 MB however a megabyte is counted; the
    // driveKnob child makes it otherwise a usable state.
    juce::ValueTree state ("Zentrile", { { "Padding", juce::String::repeatedString ("x", 1100000) } });
    state.appendChild (juce::ValueTree ("PARAM", { { "id", "driveKnob" }, { "value", 0.4 } }), nullptr);
    return blobOf (state);
}

// Inherits PresetStore's SetUp, so each case starts without a preset folder.
class DefaultPresetAtStart : public PresetStore,
                             public ::testing::WithParamInterface<DefaultPresetCase>
{
};

TEST_P (DefaultPresetAtStart, IsWrittenAgainOnlyWhenItHoldsNoReadableState)
{
    ASSERT_TRUE (presetFolder().createDirectory());
    const auto defaultPreset = presetFolder().getChildFile ("Default.fwp");
    // replaceWithData removes the file for an empty block; the empty case
    // needs a 0-byte file.
    ASSERT_TRUE (defaultPreset.create());
    // Short-circuits for the empty case, whose 0-byte file create() has already made.
    ASSERT_TRUE (GetParam().bytes.isEmpty() || defaultPreset.replaceWithData (GetParam().bytes.getData(), GetParam().bytes.getSize()));
    // Confirms the file on disk matches the case before the processor reads it.
    ASSERT_EQ (defaultPreset.getSize(), (juce::int64) GetParam().bytes.getSize());

    const Watchdog watchdog (std::chrono::seconds (60), "starting with this Default.fwp");
    VelmarchAudioProcessor processor;

    if (GetParam().rewritten)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        // A rewritten default equals the state the processor holds after its start.
        EXPECT_EQ (bytesOf (defaultPreset), state);
    }
    else
    {
        EXPECT_EQ (bytesOf (defaultPreset), GetParam().bytes);
    }
    // The start leaves no other file, hidden ones included, beside the default preset.
    EXPECT_EQ (namesIn (presetFolder()), juce::StringArray ("Default.fwp"));
}

// Each case is named after its name field; "NoTreeType" is 16 zero bytes.
INSTANTIATE_TEST_SUITE_P (
    PresetStore,
    DefaultPresetAtStart,
    ::testing::Values (DefaultPresetCase { "Empty", {}, true },
                       DefaultPresetCase { "NoTreeType", juce::MemoryBlock (16, true), true },
                       DefaultPresetCase { "StateWithOtherValues", stateWithOtherValues(), false },
                       // Crafted against the framework's reader.
                       DefaultPresetCase { "Claims2e31Properties", stateFixture ("properties-2e31.bin"), true },
                       DefaultPresetCase { "ClaimsAnArrayOf2e31", stateFixture ("array-2e31.bin"), true },
                       DefaultPresetCase { "Claims2e30Children", stateFixture ("children-2e30.bin"), true },
                       DefaultPresetCase { "NestedTrees1MB", CraftedStateBlobs::nestedTrees (209000), true },
                       DefaultPresetCase { "ValidStateOver1MB", validStateOver1MB(), true }),
    CaseName());

// A reader opening the pipe would make WatchedPipe's writer thread record the open, so this proves
// the start never tried to read it.
TEST_F (PresetStore, ADefaultPresetThatIsAPipeIsNeitherReadNorReplaced)
{
    ASSERT_TRUE (presetFolder().createDirectory());
    const auto defaultPreset = presetFolder().getChildFile ("Default.fwp");
    WatchedPipe pipe (defaultPreset);
    if (! pipe.created)
        GTEST_SKIP() << "this file system cannot hold a named pipe";

    VelmarchAudioProcessor processor;

    // Ending the watch first stops the writer thread before the pipe is checked with stat.
    EXPECT_FALSE (pipe.wasOpened());
    struct stat status = {};
    ASSERT_EQ (::stat (defaultPreset.getFullPathName().toRawUTF8(), &status), 0);
    EXPECT_TRUE (S_ISFIFO (status.st_mode));
    // With the default unreadable and kept, the processor still reports "Default" as selected.
    EXPECT_EQ (processor.valueTreeState->state["Current_Selected_Preset"].toString(), "Default");
}

TEST_F (PresetStore, SavingAsksForTheFileAndUsesTheChosenName)
{
    VelmarchAudioProcessor processor;
    auto& store = *processor.presetManager;
    ScriptedChooser chooser;
    chooser.answer = presetFolder().getChildFile ("Chosen.fwp");
    store.chooseFile = chooser.function();

    // An empty file makes the save ask the chooser; the chooser's answer is then used as the
    // target.
    store.savePresetInternal (nullptr, juce::File());

    ASSERT_EQ (chooser.requests.size(), 1u);
    const auto& request = chooser.requests.front();
    EXPECT_EQ (request.title, "Choose output file location...");
    EXPECT_EQ (request.initialFileOrDirectory, presetFolder().getChildFile ("New Preset.fwp"));
    EXPECT_EQ (request.filePatterns, "*.fwp");
    // The chooser flags are compared as a plain number.
    EXPECT_EQ (request.flags, 134);

    // The selected name is the chosen file's name without its extension.
    EXPECT_EQ (processor.valueTreeState->state["Current_Selected_Preset"].toString(), "Chosen");
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    EXPECT_EQ (bytesOf (chooser.answer), state);
}

TEST_F (PresetStore, ACancelledSaveWritesNothingButClearsNameAndMark)
{
    VelmarchAudioProcessor processor;
    auto& state = processor.valueTreeState->state;
    // A name and a mark that the cancelled save must clear, giving other its two changes.
    state.setProperty ("Current_Selected_Preset", "Crunch", nullptr);
    state.setProperty ("Preset_Has_Been_Modified", true, nullptr);
    const auto before = namesIn (presetFolder());
    // Snapshots of the folder and of the default's bytes, to show the cancel wrote nothing.
    const auto defaultBytes = bytesOf (presetFolder().getChildFile ("Default.fwp"));

    ScriptedChooser cancelling;
    processor.presetManager->chooseFile = cancelling.function();
    CountingListener excluded, other;
    state.addListener (&excluded);
    state.addListener (&other);

    // The scripted chooser's answer is an empty file, which counts as a cancel.
    processor.presetManager->savePresetInternal (&excluded, juce::File());

    state.removeListener (&excluded);
    state.removeListener (&other);
    EXPECT_EQ (cancelling.requests.size(), 1u);
    EXPECT_EQ (state["Current_Selected_Preset"].toString(), "");
    EXPECT_FALSE ((bool) state["Preset_Has_Been_Modified"]);
    EXPECT_EQ (excluded.changes, 0);
    EXPECT_EQ (other.changes, 2);
    EXPECT_EQ (namesIn (presetFolder()), before);
    EXPECT_EQ (bytesOf (presetFolder().getChildFile ("Default.fwp")), defaultBytes);
}

// The file the save dialog proposes, after the names already taken.
struct ProposalCase
{
    const char* name;
    // Files created before the save, each holding the text "taken".
    std::vector<const char*> taken;
    // The file name the chooser must be offered.
    const char* proposed;
};

class SaveDialogProposal : public PresetStore,
                           public ::testing::WithParamInterface<ProposalCase>
{
};

TEST_P (SaveDialogProposal, IsTheFirstFreeNumberedName)
{
    VelmarchAudioProcessor processor;
    for (auto* name : GetParam().taken)
        ASSERT_TRUE (presetFolder().getChildFile (name).replaceWithText ("taken"));

    ScriptedChooser cancelling;
    processor.presetManager->chooseFile = cancelling.function();
    processor.presetManager->savePresetInternal (nullptr, juce::File());

    ASSERT_EQ (cancelling.requests.size(), 1u);
    EXPECT_EQ (cancelling.requests.front().initialFileOrDirectory.getFileName(), GetParam().proposed);
}

// Numbering starts at 2 and sits directly after the name with no space, as "New Preset(2).fwp".
INSTANTIATE_TEST_SUITE_P (
    PresetStore,
    SaveDialogProposal,
    ::testing::Values (ProposalCase { "NoneTaken", {}, "New Preset.fwp" },
                       ProposalCase { "PlainNameTaken", { "New Preset.fwp" }, "New Preset(2).fwp" },
                       ProposalCase { "PlainAndSecondTaken", { "New Preset.fwp", "New Preset(2).fwp" }, "New Preset(3).fwp" }),
    CaseName());
} // namespace
