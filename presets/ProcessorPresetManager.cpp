#include "presets/ProcessorPresetManager.h"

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
    if (! defaultPreset.existsAsFile())
        savePresetInternal (nullptr, defaultPreset);
}

juce::File ProcessorPresetManager::askForPresetFile() const
{
    juce::FileChooser chooser ("Choose output file location...",
                               presetFolder.getNonexistentChildFile ("New Preset", presetExtension, true),
                               "*" + presetExtension);

    const int flags = juce::FileBrowserComponent::saveMode
                      | juce::FileBrowserComponent::canSelectFiles
                      | juce::FileBrowserComponent::warnAboutOverwriting;

    return chooser.showDialog (flags, nullptr) ? chooser.getResult() : juce::File();
}

void ProcessorPresetManager::savePresetInternal (juce::ValueTree::Listener* listenerToExclude, juce::File file)
{
    if (file == juce::File())
        file = askForPresetFile();

    // The stream below appends to an existing file; the old preset goes
    // first so that the file holds exactly one state. A directory of that
    // name stays.
    if (file.existsAsFile())
        file.deleteFile();

    auto& state = valueTreeState.state;
    state.setPropertyExcludingListener (listenerToExclude, currentPresetId, file.getFileNameWithoutExtension(), nullptr);
    state.setPropertyExcludingListener (listenerToExclude, presetModifiedId, false, nullptr);

    juce::MemoryBlock blob;
    processor.getStateInformation (blob);

    juce::FileOutputStream stream (file, 16384);
    if (stream.openedOk() && ! blob.isEmpty())
        stream.write (blob.getData(), blob.getSize());
}
