#include "presets/PresetBox.h"

#include "processor/RegularFileReader.h"
#include "processor/StateBlobReader.h"

#include <filesystem>
#include <system_error>

namespace
{
// Orders presets by full path, character by character after upper-casing.
struct PathOrder
{
    static int compareElements (const juce::File& first, const juce::File& second)
    {
        return first.getFullPathName().compareIgnoreCase (second.getFullPathName());
    }
};

// The folder's path with every link resolved, or its plain path when that
// cannot be found out.
juce::String realPathOf (const juce::File& folder)
{
    std::error_code error;
    const auto real = std::filesystem::canonical (std::filesystem::u8path (folder.getFullPathName().toStdString()), error);
    return error ? folder.getFullPathName() : juce::String (real.u8string());
}
} // namespace

PresetBox::PresetBox (ProcessorPresetManager& manager)
    : juce::ComboBox (juce::String()),
      presetManager (manager),
      presetFolder (manager.presetFolder),
      presetExtension (manager.presetExtension)
{
    setTextWhenNothingSelected ("No Preset Selected");
    setTextWhenNoChoicesAvailable ("No Presets In Directory");
    onChange = [this] { presetSelected(); };
    updateValueRefs();

    // The box hears the state's changes through the shared state, which
    // passes on the changes that a host makes on other threads (restoring or
    // saving state) from the message loop: the box runs on the message
    // thread only.
    presetManager.sharedState.addListener (this);

    // The box has neither a selection nor a text yet, so this schedules no
    // change callback: opening the editor loads no preset.
    refreshMenu();
}

PresetBox::~PresetBox()
{
    presetManager.sharedState.removeListener (this);

    // The bound values listen to the state tree; they let go of it under the
    // state's lock, as they took hold of it.
    const juce::ScopedLock stateLock (presetManager.sharedState.getLock());
    selectedValue.referTo (juce::Value());
    modifiedValue.referTo (juce::Value());
}

void PresetBox::updateValueRefs()
{
    const juce::ScopedLock stateLock (presetManager.sharedState.getLock());
    auto& state = presetManager.valueTreeState.state;
    selectedValue.referTo (state.getPropertyAsValue (presetManager.currentPresetId, nullptr, true));
    modifiedValue.referTo (state.getPropertyAsValue (presetManager.presetModifiedId, nullptr, true));
}

void PresetBox::refreshMenu()
{
    presetManager.presetFiles.clear();

    // When the box showed a preset, this schedules the change callback;
    // after a save it finds the new preset selected and reads it back.
    clear (juce::sendNotificationAsync);
    populateMenu (*getRootMenu(), presetFolder);
    nextItemId = 1;

    juce::String selectedName;
    bool modified = false;
    {
        const juce::ScopedLock stateLock (presetManager.sharedState.getLock());
        selectedName = selectedValue.toString();
        modified = (bool) modifiedValue.getValue();
    }

    setText (selectedName, juce::dontSendNotification);

    // No item carries the "*", so the modified name selects nothing.
    if (modified)
    {
        const auto index = getSelectedItemIndex();
        setText ((index >= 0 ? getItemText (index) : juce::String()) + "*", juce::dontSendNotification);
    }
}

void PresetBox::populateMenu (juce::PopupMenu& menu, const juce::File& folder)
{
    // The outermost call starts a new listing.
    if (foldersBeingWalked.isEmpty())
        entriesListed = 0;

    const auto realPath = realPathOf (folder);
    foldersBeingWalked.add (realPath);

    juce::Array<juce::File> presets;
    PathOrder order;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        // Beyond the limit no folder is entered any more and the sub-folders
        // being walked end at once; the preset folder's own presets are
        // still listed, whichever entry used up the limit.
        const bool withinLimit = ++entriesListed <= mostEntriesListed;
        if (! withinLimit && foldersBeingWalked.size() > 1)
            break;

        const auto& file = entry.getFile();

        if (file.hasFileExtension (presetExtension))
        {
            presets.addSorted (order, file);
        }
        else if (withinLimit && file.isDirectory())
        {
            // A link back to a folder being walked would make the descent
            // endless; such a link is left out, as is a folder too deep.
            if (foldersBeingWalked.size() > deepestFolderLevel || foldersBeingWalked.contains (realPathOf (file)))
                continue;

            juce::PopupMenu subMenu;
            populateMenu (subMenu, file);
            menu.addSubMenu (file.getFileNameWithoutExtension(), subMenu, true);
        }
    }

    for (const auto& preset : presets)
    {
        menu.addItem (nextItemId++, preset.getFileNameWithoutExtension(), true, false);
        presetManager.presetFiles.add (preset);
    }

    foldersBeingWalked.removeString (realPath);
}

void PresetBox::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (ignoreChanges)
        return;

    if (property == presetManager.currentPresetId || property == presetManager.presetModifiedId)
        return;

    // The current tree, not the bound value: that may still refer to a tree
    // that a load has replaced. No lock is taken here: the change that calls
    // this was made with the state's lock or the parameter tree's own held
    // (see SharedStateTree::addListener).
    auto& state = presetManager.valueTreeState.state;
    if (! (bool) state.getProperty (presetManager.presetModifiedId, false))
        state.setProperty (presetManager.presetModifiedId, true, nullptr);
}

void PresetBox::presetSelected()
{
    const juce::ScopedValueSetter<bool> loading (ignoreChanges, true);

    const auto index = getSelectedItemIndex();
    if (index == -1)
        return;

    auto file = presetManager.presetFiles[index];

    if (! file.exists())
    {
        const auto chosen = chooseFile ({ "Choose preset...",
                                          presetManager.presetFolder,
                                          "*" + presetManager.presetExtension,
                                          juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles });
        if (chosen != juce::File())
            file = chosen;
    }

    // A file larger than any state is refused before it is read, as are
    // pipes and devices.
    const auto preset = RegularFileReader::read (file, StateBlobReader::largestSize);
    if (preset.verdict != RegularFileReader::Verdict::readable)
        return;

    presetManager.processor.setStateInformation (preset.bytes.getData(), (int) preset.bytes.getSize());
    updateValueRefs();
}
