// What the editor's preset buttons, link toggle and drive knob do when used.

#include "editor/PluginEditor.h"

void VelmarchAudioProcessorEditor::savePresetClicked()
{
    // An empty file makes the store ask the user where to save. The list is
    // rebuilt whatever came of it; when a file was written, the rebuild
    // selects it and the box's pending change notification loads it back.
    presetBox.presetManager.savePresetInternal (&presetBox, juce::File());
    presetBox.refreshMenu();
}

void VelmarchAudioProcessorEditor::deletePresetClicked()
{
    const int index = presetBox.getSelectedItemIndex();
    const auto& files = presetBox.presetManager.presetFiles;
    const auto file = juce::isPositiveAndBelow (index, files.size()) ? files.getReference (index) : juce::File();

    // Nothing selected, or the file is gone or has become a folder.
    if (! file.existsAsFile())
        return;

    file.deleteFile();
    {
        const juce::ScopedLock stateLock (presetBox.presetManager.sharedState.getLock());
        presetBox.modifiedValue = false;
        presetBox.selectedValue = juce::String();
    }
    presetBox.refreshMenu();
    presetBox.setSelectedId (0, juce::sendNotificationSync);
}

void VelmarchAudioProcessorEditor::previousPresetClicked()
{
    int index = presetBox.getSelectedItemIndex();
    if (index <= 0)
        index = presetBox.getNumItems();

    // With an empty list this selects id 0, which clears a shown name.
    presetBox.setSelectedId (presetBox.getItemId (index - 1), juce::sendNotificationAsync);
}

void VelmarchAudioProcessorEditor::nextPresetClicked()
{
    const int count = presetBox.getNumItems();
    if (count == 0)
        return;

    const int target = (presetBox.getSelectedItemIndex() + 1) % count;
    presetBox.setSelectedId (presetBox.getItemId (target), juce::sendNotificationAsync);
}

void VelmarchAudioProcessorEditor::linkButtonClicked()
{
    // Every click notification of the toggle follows a change of its state,
    // by the user or by its attachment, so flipping keeps linkOff in step.
    linkOff = ! linkOff;
}

void VelmarchAudioProcessorEditor::driveValueChanged()
{
    if (linkOff)
        return;

    // Shown at once; the output's attachment writes it to the parameter when
    // the asynchronous notification arrives.
    outputSlider->setValue (0.5 - driveSlider->getValue(), juce::sendNotificationAsync);
}
