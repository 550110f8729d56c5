#include "presets/ProcessorPresetManager.h"

#include "presets/PresetFileWriter.h"

namespace
{
// A default preset is written again when it is missing or holds nothing that
// reads as a state (a 0-byte file left behind by a full disk, for instance).
// One that holds a state stays, whatever its values, and so does one that
// cannot be opened.
bool needsWriting (const juce::File& defaultPreset)
{
    if (! defaultPreset.existsAsFile())
        return true;

    juce::FileInputStream stream (defaultPreset);
    if (! stream.openedOk())
        return false;

    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock (bytes);
    return ! juce::ValueTree::readFromData (bytes.getData(), bytes.getSize()).isValid();
}
} // namespace

ProcessorPresetManager::ProcessorPresetManager (juce::AudioProcessor& owner,
                                                juce::AudioProcessorValueTreeState& parameters,
                                                const juce::File& folder,
                                                const juce::String& extension)
    : processor (owner),
      valueTreeState (parameters),
      presetFolder (folder),
      presetExtension (extension)
{
    if (! presetFolder.exists())
        presetFolder.createDirectory();

    valueTreeState.state.setProperty (currentPresetId, "Default", nullptr);
    valueTreeState.state.setProperty (presetModifiedId, false, nullptr);

    const auto defaultPreset = presetFolder.getChildFile ("Default" + presetExtension);
    if (needsWriting (defaultPreset))
        savePresetInternal (nullptr, defaultPreset);
}

juce::File ProcessorPresetManager::askForPresetFile() const
{
    const int flags = juce::FileBrowserComponent::saveMode
                      | juce::FileBrowserComponent::canSelectFiles
                      | juce::FileBrowserComponent::warnAboutOverwriting;

    return chooseFile ({ "Choose output file location...",
                         presetFolder.getNonexistentChildFile ("New Preset", presetExtension, true),
                         "*" + presetExtension,
                         flags });
}

void ProcessorPresetManager::savePresetInternal (juce::ValueTree::Listener* listenerToExclude, juce::File file)
{
    if (file == juce::File())
        file = askForPresetFile();

    // A cancelled dialog still names no preset as current.
    auto& state = valueTreeState.state;
    state.setPropertyExcludingListener (listenerToExclude, currentPresetId, file.getFileNameWithoutExtension(), nullptr);
    state.setPropertyExcludingListener (listenerToExclude, presetModifiedId, false, nullptr);

    juce::MemoryBlock blob;
    processor.getStateInformation (blob);

    // The old preset is replaced only once the new one is completely
    // written, so a failed save (full disk, no permission) loses nothing.
    if (file != juce::File())
        PresetFileWriter::replaceContent (file, blob);
}
