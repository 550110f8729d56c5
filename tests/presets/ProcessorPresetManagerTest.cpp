#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
juce::File presetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Brindlewick/Presets/Zentrile");
}

juce::ValueTree readPreset (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return juce::ValueTree::readFromData (bytes.getData(), bytes.getSize());
}

// Counts the property changes a listener of the state tree hears.
struct CountingListener : juce::ValueTree::Listener
{
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++changes; }
    int changes = 0;
};

class PresetStore : public ::testing::Test
{
protected:
    void SetUp() override { presetFolder().getParentDirectory().getParentDirectory().deleteRecursively(); }
};

TEST_F (PresetStore, FirstStartCreatesTheFolderAndTheDefaultPreset)
{
    VelmarchAudioProcessor processor;

    const auto defaultPreset = presetFolder().getChildFile ("Default.fwp");
    ASSERT_TRUE (defaultPreset.existsAsFile());

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    juce::MemoryBlock written;
    defaultPreset.loadFileAsData (written);
    EXPECT_EQ (written, state);

    const auto tree = readPreset (defaultPreset);
    EXPECT_EQ (tree["Current_Selected_Preset"].toString(), "Default");
    EXPECT_FALSE ((bool) tree["Preset_Has_Been_Modified"]);
    EXPECT_EQ (tree.getNumChildren(), 10);
}

TEST_F (PresetStore, AnExistingDefaultPresetIsNeverRewritten)
{
    ASSERT_TRUE (presetFolder().createDirectory());
    const auto defaultPreset = presetFolder().getChildFile ("Default.fwp");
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
    EXPECT_EQ (processor.valueTreeState->state["Current_Selected_Preset"].toString(), "Default");
}

TEST_F (PresetStore, SavingReplacesTheFileAndCarriesTheNameInside)
{
    VelmarchAudioProcessor processor;
    auto& store = *processor.presetManager;
    const auto file = presetFolder().getChildFile ("Crunch.fwp");
    file.replaceWithText (juce::String::repeatedString ("old bytes ", 1000));

    processor.valueTreeState->state.setProperty ("Preset_Has_Been_Modified", true, nullptr);
    CountingListener excluded, other;
    processor.valueTreeState->state.addListener (&excluded);
    processor.valueTreeState->state.addListener (&other);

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
    ASSERT_TRUE (file.moveFileTo (renamed));
    processor.valueTreeState->state.setProperty ("Current_Selected_Preset", "Something else", nullptr);
    processor.valueTreeState->state.setProperty ("Preset_Has_Been_Modified", true, nullptr);
    juce::MemoryBlock preset;
    renamed.loadFileAsData (preset);
    processor.setStateInformation (preset.getData(), (int) preset.getSize());

    EXPECT_EQ (processor.valueTreeState->state["Current_Selected_Preset"].toString(), "Crunch");
    EXPECT_FALSE ((bool) processor.valueTreeState->state["Preset_Has_Been_Modified"]);
    processor.valueTreeState->state.removeListener (&excluded);
    processor.valueTreeState->state.removeListener (&other);
}

TEST_F (PresetStore, SavingUnchangedPropertiesNotifiesNobodyButStillWrites)
{
    VelmarchAudioProcessor processor;
    const auto file = presetFolder().getChildFile ("Default.fwp");
    ASSERT_TRUE (file.deleteFile());

    CountingListener listener;
    processor.valueTreeState->state.addListener (&listener);
    processor.presetManager->savePresetInternal (nullptr, file);
    processor.valueTreeState->state.removeListener (&listener);

    EXPECT_EQ (listener.changes, 0);
    EXPECT_TRUE (file.existsAsFile());
}
} // namespace
