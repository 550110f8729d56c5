#pragma once

#include "presets/ModalFileChooser.h"
#include "presets/ProcessorPresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The drop-down list of presets: lists the store's preset folder with its
// sub-folders as sub-menus, shows the current preset's name (with "*" when
// it is marked modified), loads the preset the user picks, and marks the
// current preset modified whenever another property of the state changes.
// Item index i of the box is entry i of the store's presetFiles.
class PresetBox : public juce::ComboBox,
                  public juce::ValueTree::Listener
{
public:
    explicit PresetBox (ProcessorPresetManager& manager);
    ~PresetBox() override;

    // Binds selectedValue and modifiedValue to the current state tree. The
    // processor replaces the tree when it loads a state, so this runs again
    // after every load.
    void updateValueRefs();

    // Empties and rebuilds the list from the preset folder and shows the
    // current name, followed by "*" when the preset is modified.
    void refreshMenu();

    // Fills `menu` from `folder`: its sub-folders first as sub-menus, in
    // listing order, then its presets sorted by path; appends each preset to
    // the store's presetFiles. Links are followed, but the listing stops at
    // limits that no real preset bank reaches, so that a link to the root of
    // the disk or a pile of nested folders cannot hold the editor: folders
    // deeper than deepestFolderLevel below `folder` are left out, and once
    // mostEntriesListed entries (files and folders) have been looked at, no
    // further sub-folder is listed (the presets of `folder` itself still are).
    void populateMenu (juce::PopupMenu& menu, const juce::File& folder);

    static constexpr int deepestFolderLevel = 16;
    static constexpr int mostEntriesListed = 10000;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    ProcessorPresetManager& presetManager;

private:
    bool ignoreChanges = false;
    int nextItemId = 1;
    juce::File presetFolder;
    juce::String presetExtension;

public:
    juce::Value modifiedValue;
    juce::Value selectedValue;

    // Runs the dialog that asks for a preset when the picked one has gone;
    // a test puts its own answer here.
    ModalFileChooser::Function chooseFile = ModalFileChooser::showDialog;

private:
    // The change callback: loads the picked preset.
    void presetSelected();

    // Real paths of the folders that populateMenu is inside, so that a link
    // back to one of them is not walked again.
    juce::StringArray foldersBeingWalked;

    // Entries looked at so far by the listing under way.
    int entriesListed = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBox)
};
