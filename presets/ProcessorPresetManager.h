#pragma once

#include "presets/ModalFileChooser.h"
#include "processor/SharedStateTree.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The preset store: where presets live, what a preset file holds, and the two
// preset properties on the root of the processor's state tree. A preset file
// holds exactly the processor's state blob, as the host stores it.
class ProcessorPresetManager
{
public:
    // Creates the preset folder when it is missing, starts the state at the
    // preset "Default", not modified, and writes "Default.fwp" when no such
    // file exists or when it holds no readable state.
    ProcessorPresetManager (juce::AudioProcessor& processor,
                            juce::AudioProcessorValueTreeState& valueTreeState,
                            SharedStateTree& sharedState,
                            const juce::File& presetFolder,
                            const juce::String& presetExtension);

    ProcessorPresetManager (const ProcessorPresetManager&) = delete;
    ProcessorPresetManager& operator= (const ProcessorPresetManager&) = delete;

    // Writes the current state as a preset into `file`, replacing what the
    // file held; an empty file asks the user where to save. The preset's
    // name becomes current and the modified mark is cleared, without telling
    // `listenerToExclude` (null: every listener hears it). A write that fails
    // leaves an existing file as it was.
    void savePresetInternal (juce::ValueTree::Listener* listenerToExclude, juce::File file);

    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& valueTreeState;
    // Its lock is held around every use of the state off the parameter
    // tree's own code; the preset list hears the state's changes through it.
    SharedStateTree& sharedState;
    const juce::Identifier presetModifiedId { "Preset_Has_Been_Modified" };
    const juce::Identifier currentPresetId { "Current_Selected_Preset" };

    // The preset list's files, element i for its item with index i; filled
    // by the preset list.
    juce::Array<juce::File> presetFiles;
    const juce::File presetFolder;
    const juce::String presetExtension;

    // Runs the save dialog; a test puts its own answer here.
    ModalFileChooser::Function chooseFile = ModalFileChooser::showDialog;

private:
    juce::File askForPresetFile() const;
};
