/*
 * Tests the editor's preset buttons and link toggle from outside. It finds each child by class and
 * component name, runs its click handler, and then checks the preset list box, the files in the
 * preset folder, the state's current-preset and modified properties, and the parameter values. The
 * PresetButtons fixture writes three preset files and makes B current before the editor opens. Its
 * press helper leaves scheduled work pending so a test can change files before that work runs;
 * click also runs the message loop. The save tests replace the store's chooseFile so that no
 * dialog is shown.
 */
#include "EditorFixture.h"
#include "editor/FenwardenSimpleButton.h"
#include "editor/Fenwardentogglebutton.h"
#include "presets/PresetBox.h"

#include <string>
#include <vector>

namespace
{
// Three presets A, B and C whose drive is 0.11, 0.22 and 0.33, with B the
// current preset, in an otherwise empty preset folder.
class PresetButtons : public EditorFixture
{
protected:
    PresetButtons()
    {
        // Empties the folder, subfolders included, so the list holds exactly the three presets
        // made below; the item and file counts of 3 and 4 in the tests rely on this.
        for (const auto& entry : folder().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            entry.deleteRecursively();

        for (auto [name, drive] : { std::pair { "A", 0.11f }, { "B", 0.22f }, { "C", 0.33f } })
        {
            setParameter ("driveKnob", drive);
            processor.valueTreeState->copyState(); // writes the parameters into the state
            store().savePresetInternal (nullptr, presetFile (name));
        }
        // Puts back B's drive, so a test in which nothing is loaded still reads 0.22.
        setParameter ("driveKnob", 0.22f);
        // Written into the state now, so that no later flush of the
        // parameters marks the preset modified while a test runs.
        processor.valueTreeState->copyState();
        // Set before the editor is opened, so its list starts with B selected, which is index 1 of
        // A, B and C.
        state().setProperty (store().currentPresetId, "B", nullptr);
        state().setProperty (store().presetModifiedId, false, nullptr);

        editor = openEditor();
    }

    ProcessorPresetManager& store() { return *processor.presetManager; }
    juce::ValueTree state() { return processor.valueTreeState->state; }
    juce::File folder() { return store().presetFolder; }
    // A preset's name is its file name without ".fwp"; the typed-name cases below rely on this.
    juce::File presetFile (const juce::String& name) { return folder().getChildFile (name + ".fwp"); }

    // The list box is the child whose component name is empty.
    PresetBox& box() { return child<PresetBox> (*editor); }

    // Runs the button's click handler, leaving what it schedules pending.
    void press (const char* buttonName)
    {
        auto& button = child<FenwardenSimpleButton> (*editor, buttonName);
        // A failed ASSERT here returns only from press, so the calling test goes on after the
        // failure is recorded.
        ASSERT_TRUE (button.onClick != nullptr) << buttonName;
        button.onClick();
    }

    // A click and what it schedules.
    void click (const char* buttonName)
    {
        press (buttonName);
        runMessageLoop();
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// Opening the editor selects B but loads nothing, so the drive keeps the fixture's value.
TEST_F (PresetButtons, OpeningShowsTheCurrentPresetAndLoadsNothing)
{
    runMessageLoop();

    EXPECT_EQ (box().getNumItems(), 3);
    EXPECT_EQ (box().getSelectedItemIndex(), 1);
    EXPECT_FLOAT_EQ (parameter ("driveKnob"), 0.22f);
}

// Starting from B at index 1: next gives C, next wraps to A, previous wraps back to C, and
// previous again gives B. Each step loads that file's drive.
TEST_F (PresetButtons, NextAndPreviousStepThroughTheListAndWrapAround)
{
    click ("Next Preset Button");
    EXPECT_EQ (box().getText(), "C");
    EXPECT_FLOAT_EQ (parameter ("driveKnob"), 0.33f);

    click ("Next Preset Button");
    EXPECT_EQ (box().getText(), "A");
    EXPECT_FLOAT_EQ (parameter ("driveKnob"), 0.11f);

    click ("Previous Preset Button");
    EXPECT_EQ (box().getText(), "C");
    EXPECT_FLOAT_EQ (parameter ("driveKnob"), 0.33f);

    click ("Previous Preset Button");
    EXPECT_EQ (box().getText(), "B");
    EXPECT_FLOAT_EQ (parameter ("driveKnob"), 0.22f);
}

// With nothing selected, next takes index 0 (A) and previous takes the last index (C). The flag is
// set again before previous so that it also starts from no selection.
TEST_F (PresetButtons, WithoutASelectionNextTakesTheFirstAndPreviousTheLast)
{
    // A modified preset shows as "B*" and leaves nothing selected.
    state().setProperty (store().presetModifiedId, true, nullptr);
    box().refreshMenu();
    runMessageLoop();
    ASSERT_EQ (box().getSelectedItemIndex(), -1);
    EXPECT_EQ (box().getText(), "B*");

    click ("Next Preset Button");
    EXPECT_EQ (box().getText(), "A");

    state().setProperty (store().presetModifiedId, true, nullptr);
    box().refreshMenu();
    runMessageLoop();
    click ("Previous Preset Button");
    EXPECT_EQ (box().getText(), "C");
}

// The list is empty but still shows "B". Next leaves it as it is, while previous clears the shown
// name; neither loads anything, so the drive stays at 0.22.
TEST_F (PresetButtons, OnAnEmptyListNextDoesNothingAndPreviousClearsTheShownName)
{
    for (const char* name : { "A", "B", "C" })
        presetFile (name).deleteFile();
    box().refreshMenu();
    runMessageLoop();
    ASSERT_EQ (box().getNumItems(), 0);
    ASSERT_EQ (box().getText(), "B");

    click ("Next Preset Button");
    EXPECT_EQ (box().getText(), "B");

    click ("Previous Preset Button");
    EXPECT_EQ (box().getText(), "");
    EXPECT_FLOAT_EQ (parameter ("driveKnob"), 0.22f);
}

// The list is rebuilt at once with A and C in folder order. After the pending messages run, the
// drive is unchanged, so deleting loads no other preset.
TEST_F (PresetButtons, DeleteRemovesTheSelectedPresetAndClearsTheCurrentName)
{
    click ("Delete Button");

    EXPECT_FALSE (presetFile ("B").exists());
    EXPECT_TRUE (presetFile ("A").existsAsFile());
    EXPECT_TRUE (presetFile ("C").existsAsFile());
    EXPECT_EQ (state()[store().currentPresetId].toString(), "");
    EXPECT_FALSE ((bool) state()[store().presetModifiedId]);
    EXPECT_EQ (box().getNumItems(), 2);
    EXPECT_EQ (box().getSelectedItemIndex(), -1);
    EXPECT_EQ (store().presetFiles, (juce::Array<juce::File> { presetFile ("A"), presetFile ("C") }));

    runMessageLoop();
    EXPECT_FLOAT_EQ (parameter ("driveKnob"), 0.22f);
}

// Three cases: the file has already gone, so the list and current name are kept; a folder stands
// at the path and is not removed; nothing is selected, which setSelectedId (0) brings about, and A
// and C survive.
TEST_F (PresetButtons, DeleteDoesNothingWhenTheFileHasGoneOrNothingIsSelected)
{
    presetFile ("B").deleteFile();
    click ("Delete Button");

    EXPECT_EQ (box().getNumItems(), 3);
    EXPECT_EQ (box().getSelectedItemIndex(), 1);
    EXPECT_EQ (state()[store().currentPresetId].toString(), "B");

    // A folder now where the file was.
    presetFile ("B").createDirectory();
    click ("Delete Button");
    EXPECT_TRUE (presetFile ("B").isDirectory());

    box().setSelectedId (0, juce::dontSendNotification);
    click ("Delete Button");
    EXPECT_TRUE (presetFile ("A").existsAsFile());
    EXPECT_TRUE (presetFile ("C").existsAsFile());
}

// Press, not click, keeps the list's change pending. Overwriting Mine with C's bytes then shows
// that the load happens when that change runs, since the drive becomes 0.33 rather than 0.44.
TEST_F (PresetButtons, SaveWritesTheChosenFileAndTheListReadsItBack)
{
    store().chooseFile = [this] (const ModalFileChooser::Request&) { return presetFile ("Mine"); };
    setParameter ("driveKnob", 0.44f);

    press ("Save Button");

    ASSERT_TRUE (presetFile ("Mine").existsAsFile());
    EXPECT_EQ (box().getNumItems(), 4);
    EXPECT_EQ (box().getText(), "Mine");
    EXPECT_EQ (box().getSelectedItemIndex(), 3);

    // The list's pending change loads the file it selected: what the file
    // holds by then is what the processor gets.
    presetFile ("C").copyFileTo (presetFile ("Mine"));
    runMessageLoop();
    EXPECT_FLOAT_EQ (parameter ("driveKnob"), 0.33f);
}

// What the user types in the Save dialog, and the preset it becomes.
struct TypedNameCase
{
    const char* name;
    const char* typed;
    const char* preset;
};

// Gives gtest the case's short name for its failure output.
void PrintTo (const TypedNameCase& typedName, std::ostream* stream) { *stream << typedName.name; }

class SaveUnderATypedName : public PresetButtons,
                            public ::testing::WithParamInterface<TypedNameCase>
{
};

TEST_P (SaveUnderATypedName, WritesThePresetFileThatTheListHolds)
{
    // The chooser answers the name exactly as typed. "MyCrunch" and "MyCrunch.fwp" both become
    // MyCrunch.fwp, and "My.Crunch" becomes My.Crunch.fwp. A folder count of 4 shows that no
    // second file was made.
    store().chooseFile = [this] (const ModalFileChooser::Request&) { return folder().getChildFile (GetParam().typed); };

    press ("Save Button");

    EXPECT_TRUE (presetFile (GetParam().preset).existsAsFile());
    EXPECT_EQ (folder().getNumberOfChildFiles (juce::File::findFiles), 4);
    EXPECT_EQ (box().getNumItems(), 4);
    EXPECT_EQ (box().getText(), GetParam().preset);
    EXPECT_EQ (box().getItemText (box().getSelectedItemIndex()), GetParam().preset);
    EXPECT_EQ (state()["Current_Selected_Preset"].toString(), GetParam().preset);
}

// The last argument names each instance after its case, for example
// Names/SaveUnderATypedName.WritesThePresetFileThatTheListHolds/WithExtension.
INSTANTIATE_TEST_SUITE_P (
    Names, SaveUnderATypedName,
    ::testing::Values (TypedNameCase { "WithoutExtension", "MyCrunch", "MyCrunch" },
                       TypedNameCase { "WithExtension", "MyCrunch.fwp", "MyCrunch" },
                       TypedNameCase { "WithADotInside", "My.Crunch", "My.Crunch" }),
    [] (const auto& info) { return std::string (info.param.name); });

// A typed name that becomes an existing preset once the extension is added
// was not what the dialog's overwrite warning looked at: the dialog is shown
// again at the full name, and only what it answers then is written.
TEST_F (PresetButtons, ATypedNameThatBecomesAnExistingPresetIsAskedForAgain)
{
    const auto bytesOfB = [this] {
        juce::MemoryBlock bytes;
        presetFile ("B").loadFileAsData (bytes);
        return bytes;
    };
    const auto before = bytesOfB();
    std::vector<ModalFileChooser::Request> requests;
    // Answers are used in order. The first save answers "B" and then cancels with an empty file
    // when asked again. The second save answers "B" and then confirms at "B.fwp".
    std::vector<juce::File> answers { folder().getChildFile ("B"), juce::File(), folder().getChildFile ("B"), presetFile ("B") };
    store().chooseFile = [&] (const ModalFileChooser::Request& request) {
        requests.push_back (request);
        const auto answer = answers.front();
        answers.erase (answers.begin());
        return answer;
    };
    setParameter ("driveKnob", 0.44f);

    press ("Save Button");

    ASSERT_EQ (requests.size(), 2u);
    EXPECT_EQ (requests[1].initialFileOrDirectory, presetFile ("B"));
    EXPECT_EQ (requests[1].flags, requests[0].flags);
    EXPECT_EQ (bytesOfB(), before) << "cancelled the second time: nothing written";
    EXPECT_FALSE (folder().getChildFile ("B").exists());

    press ("Save Button");

    ASSERT_EQ (requests.size(), 4u);
    EXPECT_NE (bytesOfB(), before) << "confirmed at the full name: replaced";
    EXPECT_EQ (folder().getNumberOfChildFiles (juce::File::findFiles), 3);
}

TEST_F (PresetButtons, ACancelledSaveWritesNothingAndStillRebuildsTheList)
{
    // An empty file stands for a cancelled dialog. The "Late" file written next is listed
    // afterwards, which shows the list was rebuilt even though nothing was saved.
    store().chooseFile = [] (const ModalFileChooser::Request&) { return juce::File(); };
    presetFile ("Late").replaceWithData ("x", 1);

    click ("Save Button");

    EXPECT_EQ (folder().getNumberOfChildFiles (juce::File::findFiles), 4);
    EXPECT_EQ (box().getNumItems(), 4);
    EXPECT_EQ (box().getSelectedItemIndex(), -1);
}

// Each test opens the editor itself, so parameters can be set before it appears.
class Link : public EditorFixture
{
protected:
    Fenwardentogglebutton& toggle() { return child<Fenwardentogglebutton> (*editor, "linkOnOfFButton"); }
    juce::Slider& drive() { return child<juce::Slider> (*editor, "driveKnob"); }

    void turnDrive (double value)
    {
        // Sync notification runs the slider's listeners at once; the message loop then delivers
        // what they scheduled asynchronously.
        drive().setValue (value, juce::sendNotificationSync);
        runMessageLoop();
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// While the link is on, output is 0.5 minus drive: drive 0 gives 0.5, drive 0.5 gives 0, and host
// drive 0.2 gives 0.3.
TEST_F (Link, WhileOnTheOutputIsHalfMinusTheDrive)
{
    editor = openEditor();
    ASSERT_TRUE (toggle().getToggleState());

    turnDrive (0.0);
    EXPECT_FLOAT_EQ (parameter ("outputKnob"), 0.5f);

    turnDrive (0.5);
    EXPECT_FLOAT_EQ (parameter ("outputKnob"), 0.0f);

    // Host automation of the drive reaches the open editor as well.
    setParameter ("driveKnob", 0.2f);
    runMessageLoop();
    EXPECT_FLOAT_EQ (parameter ("outputKnob"), 0.3f);
}

// The toggle starts off because the parameter is off, and the drive leaves the output at 0.25.
// After the click, drive 0.1 gives output 0.4.
TEST_F (Link, StartsOffWithTheParameterAndLeavesTheOutputAlone)
{
    setParameter ("linkOnOfFButton", 0.0f);
    setParameter ("outputKnob", 0.25f);
    editor = openEditor();

    EXPECT_FALSE (toggle().getToggleState());
    turnDrive (0.4);
    EXPECT_FLOAT_EQ (parameter ("outputKnob"), 0.25f);

    // A click turns the link and its parameter on.
    toggle().triggerClick();
    runMessageLoop();
    EXPECT_TRUE (toggle().getToggleState());
    EXPECT_EQ (parameter ("linkOnOfFButton"), 1.0f);
    turnDrive (0.1);
    EXPECT_FLOAT_EQ (parameter ("outputKnob"), 0.4f);
}

TEST_F (Link, FollowsHostAutomationOfItsParameter)
{
    editor = openEditor();

    setParameter ("linkOnOfFButton", 0.0f);
    runMessageLoop();
    EXPECT_FALSE (toggle().getToggleState());
    const float output = parameter ("outputKnob");
    turnDrive (0.3);
    EXPECT_FLOAT_EQ (parameter ("outputKnob"), output);

    setParameter ("linkOnOfFButton", 1.0f);
    runMessageLoop();
    // The drive is already 0.3, and setting a slider to its current value sends no change. 0.3001
    // therefore moves it, and the output becomes 0.5 - 0.3001 = 0.1999.
    turnDrive (0.3001);
    EXPECT_FLOAT_EQ (parameter ("outputKnob"), 0.1999f);
}
} // namespace
