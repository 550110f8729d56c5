/*
 * Drives a PresetBox against a real processor and its preset store. Each PresetList test clears
 * the preset folders, makes a processor and opens a box on its store. It then checks the menu, the
 * text shown, and the state tree's Current_Selected_Preset and Preset_Has_Been_Modified
 * properties. A pick goes through setSelectedId with an asynchronous notification, followed by a
 * short run of the message loop, before any checks. Parametrised suites cover folder layouts,
 * preset files too large to load, and the chooser offered when a picked file has gone.
 */
#include "PresetTestSupport.h"
#include "presets/PresetBox.h"
#include "processor/PluginProcessor.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace
{
using namespace PresetTestSupport;

// The menu as text: items as "id:text", sub-menus as "name{...}", with
// "(disabled)" after a sub-menu that cannot be opened.
juce::String describe (const juce::PopupMenu& menu)
{
    juce::StringArray parts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.subMenu != nullptr)
            parts.add (item.text + (item.isEnabled ? "" : "(disabled)") + "{" + describe (*item.subMenu) + "}");
        else
            parts.add (juce::String (item.itemID) + ":" + item.text);
    }
    return parts.joinIntoString (" ");
}

void runMessageLoop (int milliseconds)
{
    // Running the loop delivers the asynchronous messages that picks and timers post.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// A processor whose preset folder holds only what a test lays out, and a
// box on its store.
class PresetList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        removePresetFolders();
        // The processor's setup leaves a Default.fwp in the preset folder; tests that want an
        // empty folder delete it.
        processor = std::make_unique<VelmarchAudioProcessor>();
    }

    void TearDown() override
    {
        // The box holds a reference to the store that the processor owns, so it goes first.
        box.reset();
        processor.reset();
    }

    juce::ValueTree& state() { return processor->valueTreeState->state; }
    ProcessorPresetManager& store() { return *processor->presetManager; }

    PresetBox& openBox()
    {
        box = std::make_unique<PresetBox> (store());
        return *box;
    }

    // Saves the current state as a preset with `drive` as the drive value,
    // then puts the state back to "Default", not modified.
    juce::File savePreset (const juce::String& name, float drive)
    {
        // createCopy takes a deep copy; copying it back keeps the same tree object, with no undo
        // manager involved.
        const auto before = state().createCopy();
        setDrive (drive);
        const auto file = presetFolder().getChildFile (name + ".fwp");
        store().savePresetInternal (nullptr, file);
        state().copyPropertiesAndChildrenFrom (before, nullptr);
        return file;
    }

    void setDrive (float value)
    {
        // Setting through the parameter's Value writes to the state tree at once, so a mark can be
        // checked right after, unlike setValueNotifyingHost, which waits on the tree's timer.
        processor->valueTreeState->getParameterAsValue ("driveKnob") = value;
    }

    float drive() { return processor->valueTreeState->getRawParameterValue ("driveKnob")->load(); }

    int idOf (const juce::String& text)
    {
        // Text that matches no item gives 0.
        for (int index = 0; index < box->getNumItems(); ++index)
            if (box->getItemText (index) == text)
                return box->getItemId (index);
        return 0;
    }

    // What the popup does when the user picks an item.
    void pick (const juce::String& text)
    {
        box->setSelectedId (idOf (text), juce::sendNotificationAsync);
        runMessageLoop (20);
    }

    std::unique_ptr<VelmarchAudioProcessor> processor;
    std::unique_ptr<PresetBox> box;
};

// A folder layout for the listing: "name/" is a folder, "name@target" a
// symbolic link, anything else a file.
struct ListingCase
{
    const char* name;
    // Entries are laid out in order, so each folder comes before its contents.
    std::vector<const char*> entries;
    const char* menu;
};

class Listing : public PresetList,
                public ::testing::WithParamInterface<ListingCase>
{
};

TEST_P (Listing, ShowsSubFoldersFirstThenSortedPresetsWithIdsInDepthFirstOrder)
{
    // Only the layout remains in the folder.
    presetFolder().getChildFile ("Default.fwp").deleteFile();
    for (const juce::String entry : GetParam().entries)
    {
        if (entry.endsWith ("/"))
            ASSERT_TRUE (presetFolder().getChildFile (entry).createDirectory());
        else if (entry.contains ("@"))
            ASSERT_EQ (::symlink (entry.fromFirstOccurrenceOf ("@", false, false).toRawUTF8(),
                                  presetFolder().getChildFile (entry.upToFirstOccurrenceOf ("@", false, false)).getFullPathName().toRawUTF8()),
                       0);
        else
            ASSERT_TRUE (presetFolder().getChildFile (entry).replaceWithText ("preset"));
    }

    auto& presetBox = openBox();

    EXPECT_EQ (describe (*presetBox.getRootMenu()), GetParam().menu);

    // Item index i shows entry i of the store's list, ids count from 1.
    ASSERT_EQ (store().presetFiles.size(), presetBox.getNumItems());
    for (int index = 0; index < presetBox.getNumItems(); ++index)
    {
        EXPECT_EQ (presetBox.getItemId (index), index + 1);
        EXPECT_EQ (presetBox.getItemText (index), store().presetFiles[index].getFileNameWithoutExtension());
    }
}

// The cases show that entries are listed case-insensitively with a fixed order for '_', digits and
// brackets, and that sub-folders come before files. Ids are given depth-first, so a sub-folder's
// presets get the lowest ids. An empty folder is disabled, and a folder's name is cut at its last
// dot. Extensions match without regard to case, and hidden files are listed. A folder named like a
// preset is listed as a preset, and links that lead back to a folder being walked are left out.
INSTANTIATE_TEST_SUITE_P (
    PresetList,
    Listing,
    ::testing::Values (
        ListingCase { "EmptyFolder", {}, "" },
        ListingCase { "CaseUnderscoreAndBracketOrder",
                      { "b.fwp", "Name.fwp", "a_b.fwp", "Name(3).fwp", "A.fwp", "aab.fwp", "Name(2).fwp", "a1.fwp" },
                      "1:A 2:a1 3:aab 4:a_b 5:b 6:Name(2) 7:Name(3) 8:Name" },
        ListingCase { "SubFolderPresetsTakeTheLowerIds",
                      { "Sub/", "Sub/One.fwp", "Two.fwp", "Three.fwp" },
                      "Sub{1:One} 2:Three 3:Two" },
        ListingCase { "NestedFolders",
                      { "Outer/", "Outer/Inner/", "Outer/Inner/Deep.fwp", "Outer/Mid.fwp", "Top.fwp" },
                      "Outer{Inner{1:Deep} 2:Mid} 3:Top" },
        ListingCase { "EmptySubFolderIsDisabled", { "Empty/", "Only.fwp" }, "Empty(disabled){} 1:Only" },
        ListingCase { "DottedFolderNameCutAtItsLastDot",
                      { "Bank.2024.v2/", "Bank.2024.v2/Warm.fwp" },
                      "Bank.2024{1:Warm}" },
        ListingCase { "ExtensionsWithoutRegardToCase",
                      { "Loud.FWP", "quiet.Fwp", ".Hidden.fwp", "notes.txt", "Loud.fwp.bak", "fwp" },
                      "1:.Hidden 2:Loud 3:quiet" },
        ListingCase { "AFolderWithThePresetExtensionIsListedAsAPreset",
                      { "Bank.fwp/", "Bank.fwp/Inner.fwp", "Solo.fwp" },
                      "1:Bank 2:Solo" },
        ListingCase { "LinksBackToAFolderBeingWalkedAreLeftOut",
                      { "Loop/", "Loop/In.fwp", "Loop/Back@..", "Self@." },
                      "Loop{1:In}" }),
    CaseName());

TEST_F (PresetList, AnEmptyFolderOffersTheNoPresetsEntryAndShowsTheName)
{
    presetFolder().getChildFile ("Default.fwp").deleteFile();
    auto& presetBox = openBox();

    EXPECT_EQ (presetBox.getNumItems(), 0);
    EXPECT_EQ (presetBox.getTextWhenNoChoicesAvailable(), "No Presets In Directory");
    // The text comes from the state's current preset name, even though there is no item.
    EXPECT_EQ (presetBox.getText(), "Default");

    state().setProperty ("Current_Selected_Preset", "", nullptr);
    presetBox.refreshMenu();
    EXPECT_EQ (presetBox.getText(), "");
    EXPECT_EQ (presetBox.getTextWhenNothingSelected(), "No Preset Selected");
}

TEST_F (PresetList, TheNameSelectsTheFirstPresetOfThatNameInDepthFirstOrder)
{
    // create also makes the Sub folder, whose presets come first, so Sub/Default.fwp gets id 1
    // ahead of the top-level Default.fwp.
    ASSERT_TRUE (presetFolder().getChildFile ("Sub/Default.fwp").create());
    auto& presetBox = openBox();

    EXPECT_EQ (presetBox.getSelectedId(), 1);
    EXPECT_EQ (presetBox.getSelectedItemIndex(), 0);
    EXPECT_EQ (store().presetFiles[0], presetFolder().getChildFile ("Sub/Default.fwp"));
}

TEST_F (PresetList, OpeningTheBoxLoadsNoPreset)
{
    savePreset ("Default", 0.4f);
    setDrive (0.2f);
    // A ValueTree copy shares the same object, and == compares identity, so equality later means
    // the tree was not replaced.
    const auto tree = state();

    auto& presetBox = openBox();
    runMessageLoop (50);

    EXPECT_EQ (presetBox.getText(), "Default");
    EXPECT_EQ (state(), tree) << "the state tree was not replaced";
    EXPECT_FLOAT_EQ (drive(), 0.2f);
}

TEST_F (PresetList, AParameterValueReachingTheTreeMarksThePresetModified)
{
    auto& presetBox = openBox();

    processor->valueTreeState->getParameter ("driveKnob")->setValueNotifyingHost (0.7f);
    // The loop waits up to 100 × 20 ms = 2 s for the parameter tree's timer to carry the value
    // into the state.
    for (int wait = 0; wait < 100 && ! (bool) state()["Preset_Has_Been_Modified"]; ++wait)
        runMessageLoop (20);

    EXPECT_TRUE ((bool) state()["Preset_Has_Been_Modified"]);
    EXPECT_TRUE ((bool) presetBox.modifiedValue.getValue());
    EXPECT_EQ (presetBox.getText(), "Default") << "the mark shows from the next refresh on";

    presetBox.refreshMenu();
    EXPECT_EQ (presetBox.getText(), "Default*");
    // "Default*" matches no item, so no id is selected.
    EXPECT_EQ (presetBox.getSelectedId(), 0);
}

TEST_F (PresetList, AModifiedNameThatMatchesNoItemShowsOnlyTheMark)
{
    state().setProperty ("Current_Selected_Preset", "Elsewhere", nullptr);
    state().setProperty ("Preset_Has_Been_Modified", true, nullptr);

    auto& presetBox = openBox();

    // The name matches no preset, so only the modified mark is shown.
    EXPECT_EQ (presetBox.getText(), "*");
    EXPECT_EQ (presetBox.getSelectedId(), 0);
}

TEST_F (PresetList, LoadingAPresetDoesNotMarkIt)
{
    savePreset ("Warm", 0.4f);
    auto& presetBox = openBox();

    pick ("Warm");
    // Long enough for the parameter tree to flush its values into the state.
    runMessageLoop (600);

    EXPECT_FLOAT_EQ (drive(), 0.4f);
    EXPECT_EQ (state()["Current_Selected_Preset"].toString(), "Warm");
    EXPECT_FALSE ((bool) state()["Preset_Has_Been_Modified"]);
    // selectedValue follows the loaded tree, not the tree that was there before the load.
    EXPECT_EQ (presetBox.selectedValue.toString(), "Warm") << "the values follow the loaded tree";

    // A change after the load marks it again.
    setDrive (0.2f);
    EXPECT_TRUE ((bool) state()["Preset_Has_Been_Modified"]);
}

TEST_F (PresetList, APresetWithoutThePresetPropertiesShowsNoNameAndGetsTheMarkAtTheNextChange)
{
    // This copy lacks both preset properties, so loading it removes them from the state.
    auto bare = state().createCopy();
    bare.removeProperty ("Current_Selected_Preset", nullptr);
    bare.removeProperty ("Preset_Has_Been_Modified", nullptr);
    const auto blob = blobOf (bare);
    ASSERT_TRUE (presetFolder().getChildFile ("Bare.fwp").replaceWithData (blob.getData(), blob.getSize()));
    auto& presetBox = openBox();

    pick ("Bare");
    presetBox.refreshMenu();

    EXPECT_EQ (presetBox.getText(), "") << "shows \"No Preset Selected\", without \"*\"";
    EXPECT_FALSE (state().hasProperty ("Preset_Has_Been_Modified"));

    setDrive (0.35f);
    ASSERT_TRUE (state().hasProperty ("Preset_Has_Been_Modified"));
    EXPECT_TRUE ((bool) state()["Preset_Has_Been_Modified"]);
}

TEST_F (PresetList, PickingTheCurrentPresetWhileMarkedModifiedReloadsIt)
{
    savePreset ("Default", 0.4f);
    auto& presetBox = openBox();
    setDrive (0.2f);
    presetBox.refreshMenu();
    ASSERT_EQ (presetBox.getText(), "Default*");
    runMessageLoop (20);

    // The name is the current one, but because it is marked modified, picking it loads the file
    // again: drive goes back to 0.4.
    pick ("Default");

    EXPECT_FLOAT_EQ (drive(), 0.4f);
    EXPECT_FALSE ((bool) state()["Preset_Has_Been_Modified"]);
}

TEST_F (PresetList, AfterSaveTheRefreshReadsThePresetJustWrittenBack)
{
    auto& presetBox = openBox();
    ScriptedChooser chooser;
    chooser.answer = presetFolder().getChildFile ("Saved.fwp");
    store().chooseFile = chooser.function();
    const auto before = state();

    // With no file given, the save asks the store's chooser, which answers Saved.fwp.
    store().savePresetInternal (&presetBox, juce::File());
    presetBox.refreshMenu();
    EXPECT_EQ (presetBox.getText(), "Saved");
    runMessageLoop (50);

    // After the save, the tree is a different object, read back from the written file.
    EXPECT_NE (state(), before) << "the state tree was replaced by the file's";
    EXPECT_EQ (state()["Current_Selected_Preset"].toString(), "Saved");
    EXPECT_FALSE ((bool) state()["Preset_Has_Been_Modified"]);
}

TEST_F (PresetList, PickingAPresetThatIsAPipeLoadsNothing)
{
    WatchedPipe pipe (presetFolder().getChildFile ("Pipe.fwp"));
    if (! pipe.created)
        GTEST_SKIP() << "this file system cannot hold a named pipe";
    auto& presetBox = openBox();
    setDrive (0.2f);
    const auto tree = state();
    ScriptedChooser chooser;
    presetBox.chooseFile = chooser.function();

    pick ("Pipe");

    // The pick must not open the pipe; opening a named pipe for reading blocks until a writer
    // appears.
    EXPECT_FALSE (pipe.wasOpened());
    EXPECT_TRUE (chooser.requests.empty()) << "the pipe exists, so nothing is asked";
    EXPECT_EQ (state(), tree);
    EXPECT_FLOAT_EQ (drive(), 0.2f);
}

// Preset files larger than any state: refused before they are read, as the
// host's --state refuses them.
struct OversizedCase
{
    const char* name;
    std::function<void (const juce::File&)> write;
};

void PrintTo (const OversizedCase& oversizedCase, std::ostream* stream) { *stream << oversizedCase.name; }

class OversizedPreset : public PresetList,
                        public ::testing::WithParamInterface<OversizedCase>
{
};

TEST_P (OversizedPreset, IsRefusedWithoutBeingRead)
{
    const auto file = presetFolder().getChildFile ("Oversized.fwp");
    GetParam().write (file);
    openBox();
    setDrive (0.2f);
    // This is a deep copy, unlike the shared handle that the pipe test compares.
    const auto tree = state().createCopy();

    // The watchdog bounds the pick to 60 seconds, so a read of the whole file shows up as a hang.
    const Watchdog watchdog (std::chrono::seconds (60), "picking an oversized preset");
    pick ("Oversized");

    // Only what a load would change is compared: the parameter tree's timer
    // may still carry the drive change into the tree (and mark the preset
    // modified) while the pick runs.
    EXPECT_FALSE (state().hasProperty ("Padding"));
    EXPECT_EQ (state()["Current_Selected_Preset"], tree["Current_Selected_Preset"]);
    EXPECT_FLOAT_EQ (drive(), 0.2f);
}

// 2 << 30 makes a sparse file of 2^31 bytes. The second case pads a valid state with 1,100,000
// characters, taking it past 1 MB.
INSTANTIATE_TEST_SUITE_P (
    PresetList,
    OversizedPreset,
    ::testing::Values (
        // 2 GB that take no disk space.
        OversizedCase { "Sparse2GB",
                        [] (const juce::File& file) {
                            ASSERT_TRUE (file.create());
                            std::filesystem::resize_file (file.getFullPathName().toStdString(), std::uintmax_t (2) << 30);
                        } },
        // A state the processor would take, were it not over 1 MB.
        OversizedCase { "ValidStateOver1MB",
                        [] (const juce::File& file) {
                            juce::ValueTree preset ("Zentrile", { { "Padding", juce::String::repeatedString ("x", 1100000) } });
                            preset.appendChild (juce::ValueTree ("PARAM", { { "id", "driveKnob" }, { "value", 0.4 } }), nullptr);
                            const auto blob = blobOf (preset);
                            ASSERT_TRUE (file.replaceWithData (blob.getData(), blob.getSize()));
                        } }),
    CaseName());

// The listing follows links but stops at a depth and a number of entries that
// no real bank reaches.
TEST_F (PresetList, TheListingStopsBelowTheDeepestFolderLevel)
{
    presetFolder().getChildFile ("Default.fwp").deleteFile();
    // 1500 nested folders, with presets at a few levels.
    juce::String deepest;
    for (int level = 1; level <= 1500; ++level)
        deepest << "d/";
    ASSERT_TRUE (presetFolder().getChildFile (deepest).createDirectory());
    auto folder = presetFolder();
    for (int level = 1; level <= 1500; ++level)
    {
        folder = folder.getChildFile ("d");
        // Presets sit at the deepest listed level, one level below it and at level 1500; only the
        // first of these may be listed.
        if (level == PresetBox::deepestFolderLevel || level == PresetBox::deepestFolderLevel + 1 || level == 1500)
        {
            ASSERT_TRUE (folder.getChildFile ("Level" + juce::String (level) + ".fwp").replaceWithText ("preset"));
        }
    }
    ASSERT_TRUE (presetFolder().getChildFile ("Top.fwp").replaceWithText ("preset"));

    const Watchdog watchdog (std::chrono::seconds (60), "listing 1500 nested folders");
    auto& presetBox = openBox();

    ASSERT_EQ (store().presetFiles.size(), 2) << describe (*presetBox.getRootMenu());
    // Folder entries are listed before files, so the deep preset comes before Top.fwp.
    EXPECT_EQ (store().presetFiles[0].getFileName(), "Level" + juce::String (PresetBox::deepestFolderLevel) + ".fwp");
    EXPECT_EQ (store().presetFiles[1].getFileName(), "Top.fwp");
}

TEST_F (PresetList, ALinkToTheRootOfTheDiskIsListedOnlyUpToTheEntryLimit)
{
    // The link leads to the whole disk, so only the entry limit bounds the listing.
    ASSERT_EQ (::symlink ("/", presetFolder().getChildFile ("Everything").getFullPathName().toRawUTF8()), 0);

    const Watchdog watchdog (std::chrono::seconds (60), "listing a link to /");
    auto& presetBox = openBox();

    EXPECT_LE (store().presetFiles.size(), PresetBox::mostEntriesListed);
    // The check holds whether or not the entries reached through the link filled the limit.
    EXPECT_TRUE (store().presetFiles.contains (presetFolder().getChildFile ("Default.fwp")))
        << "the preset folder's own presets are listed, whatever the link held";
    EXPECT_EQ (presetBox.getText(), "Default");
}

// What the "Choose preset..." dialog answers when the picked file has gone.
struct VanishedCase
{
    const char* name;
    bool chooseAnother;
};

class VanishedPreset : public PresetList,
                       public ::testing::WithParamInterface<VanishedCase>
{
};

TEST_P (VanishedPreset, AsksForAnotherFile)
{
    const auto warm = savePreset ("Warm", 0.4f);
    // Elsewhere.fwp is moved out before the box opens, so it is not listed; Warm.fwp is deleted
    // after, so the box still offers it.
    const auto elsewhere = savePreset ("Elsewhere", 0.3f);
    const auto moved = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Elsewhere.fwp");
    ASSERT_TRUE (elsewhere.moveFileTo (moved));
    auto& presetBox = openBox();
    ASSERT_TRUE (warm.deleteFile());
    setDrive (0.2f);

    ScriptedChooser chooser;
    // An empty file stands for a cancelled dialog.
    chooser.answer = GetParam().chooseAnother ? moved : juce::File();
    presetBox.chooseFile = chooser.function();
    pick ("Warm");

    ASSERT_EQ (chooser.requests.size(), 1u);
    const auto& request = chooser.requests.front();
    EXPECT_EQ (request.title, "Choose preset...");
    EXPECT_EQ (request.initialFileOrDirectory, presetFolder());
    EXPECT_EQ (request.filePatterns, "*.fwp");
    EXPECT_EQ (request.flags, 5);

    // A chosen file loads its 0.3; a cancel leaves drive at 0.2.
    EXPECT_FLOAT_EQ (drive(), GetParam().chooseAnother ? 0.3f : 0.2f);
    EXPECT_EQ (presetBox.getText(), "Warm") << "the box stays on the picked item";
}

INSTANTIATE_TEST_SUITE_P (PresetList,
                          VanishedPreset,
                          ::testing::Values (VanishedCase { "ChosenFileIsLoaded", true },
                                             VanishedCase { "CancelLoadsNothing", false }),
                          CaseName());
} // namespace
