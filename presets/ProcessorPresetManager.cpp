#include "presets/ProcessorPresetManager.h"

#include "platform/ReplacementFile.h"
#include "processor/RegularFileReader.h"
#include "processor/StateBlobReader.h"

namespace
{
// A default preset is written again when it is missing or holds nothing that
// reads as a state: a 0-byte file left behind by a full disk, or one that the
// bounded reader refuses (a blob crafted to exhaust the framework's reader, a
// file larger than any state). One that holds a state stays, whatever its
// values, and so does one that cannot be opened or is no plain file (a pipe
// is never opened).
bool needsWriting (const juce::File& defaultPreset)
{
    if (! defaultPreset.existsAsFile())
        return true;

    const auto preset = RegularFileReader::read (defaultPreset, StateBlobReader::largestSize);
    if (preset.verdict == RegularFileReader::Verdict::tooLarge)
        return true;
    if (preset.verdict != RegularFileReader::Verdict::readable)
        return false;

    return ! StateBlobReader::read (preset.bytes.getData(), preset.bytes.getSize()).isValid();
}
} // namespace

ProcessorPresetManager::ProcessorPresetManager (juce::AudioProcessor& owner,
                                                juce::AudioProcessorValueTreeState& parameters,
                                                SharedStateTree& shared,
                                                const juce::File& folder,
                                                const juce::String& extension)
    : processor (owner),
      valueTreeState (parameters),
      sharedState (shared),
      presetFolder (folder),
      presetExtension (extension)
{
    if (! presetFolder.exists())
        presetFolder.createDirectory();

    {
        const juce::ScopedLock stateLock (sharedState.getLock());
        valueTreeState.state.setProperty (currentPresetId, "Default", nullptr);
        valueTreeState.state.setProperty (presetModifiedId, false, nullptr);
    }

    const auto defaultPreset = presetFolder.getChildFile ("Default" + presetExtension);
    if (needsWriting (defaultPreset))
        savePresetInternal (nullptr, defaultPreset);
}

juce::File ProcessorPresetManager::askForPresetFile() const
{
    const int flags = juce::FileBrowserComponent::saveMode
                      | juce::FileBrowserComponent::canSelectFiles
                      | juce::FileBrowserComponent::warnAboutOverwriting;

    auto file = chooseFile ({ "Choose output file location...",
                              presetFolder.getNonexistentChildFile ("New Preset", presetExtension, true),
                              "*" + presetExtension,
                              flags });

    // A name typed without the extension gets it, or the list would never
    // show the file. The dialog's overwrite warning judged the name as typed;
    // when the name with the extension is taken, the dialog asks again,
    // starting at that file, so that replacing it is confirmed there.
    while (file != juce::File() && ! file.hasFileExtension (presetExtension))
    {
        const auto withExtension = file.getSiblingFile (file.getFileName() + presetExtension);
        if (! withExtension.exists())
            return withExtension;

        file = chooseFile ({ "Choose output file location...", withExtension, "*" + presetExtension, flags });
    }
    return file;
}

void ProcessorPresetManager::savePresetInternal (juce::ValueTree::Listener* listenerToExclude, juce::File file)
{
    if (file == juce::File())
        file = askForPresetFile();

    juce::MemoryBlock blob;
    {
        // Naming the preset and taking the blob are one step for a host
        // that saves or restores state on another thread meanwhile.
        const juce::ScopedLock stateLock (sharedState.getLock());

        // The saved state holds the parameters' current values, which reach
        // the tree only when it is brought up to date with them. Doing that
        // before the preset is named and marked unmodified keeps the
        // catching-up from marking the preset just saved as modified again.
        sharedState.copy();

        // A cancelled dialog still names no preset as current.
        auto& state = valueTreeState.state;
        state.setPropertyExcludingListener (listenerToExclude, currentPresetId, file.getFileNameWithoutExtension(), nullptr);
        state.setPropertyExcludingListener (listenerToExclude, presetModifiedId, false, nullptr);

        processor.getStateInformation (blob);
    }

    // The old preset is replaced only once the new one is completely
    // written, so a failed save (full disk, no permission) loses nothing.
    if (file != juce::File())
        ReplacementFile::replaceContent (file.getFullPathName().toStdString(), blob.getData(), blob.getSize());
}
