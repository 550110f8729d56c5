#pragma once

#include "presets/ModalFileChooser.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

// Helpers shared by the preset tests. The test executable's home folder is a
// temporary one, so the preset folder below is never the real user's.
namespace PresetTestSupport
{
inline juce::File presetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Brindlewick/Presets/Zentrile");
}

// Removes the "Brindlewick" folder, so the next processor starts as on a
// first start.
inline void removePresetFolders()
{
    presetFolder().getParentDirectory().getParentDirectory().deleteRecursively();
}

inline juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

inline juce::ValueTree readPreset (const juce::File& file)
{
    const auto bytes = bytesOf (file);
    return juce::ValueTree::readFromData (bytes.getData(), bytes.getSize());
}

inline juce::MemoryBlock blobOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream stream (block, false);
    tree.writeToStream (stream);
    stream.flush();
    return block;
}

// Every name in `folder`, hidden ones included, sorted.
inline juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());
    names.sort (false);
    return names;
}

// A chooser that answers with a fixed file (an empty one: cancel) and
// remembers what it was asked.
struct ScriptedChooser
{
    juce::File answer;
    std::vector<ModalFileChooser::Request> requests;

    ModalFileChooser::Function function()
    {
        return [this] (const ModalFileChooser::Request& request)
        {
            requests.push_back (request);
            return answer;
        };
    }
};

// Names a parameterised case after the `name` of its parameter.
struct CaseName
{
    template <typename Info>
    std::string operator() (const Info& param) const
    {
        return param.param.name;
    }
};

// Counts the property changes a listener of the state tree hears.
struct CountingListener : juce::ValueTree::Listener
{
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++changes; }
    int changes = 0;
};
} // namespace PresetTestSupport
