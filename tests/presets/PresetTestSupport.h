#pragma once

#include "presets/ModalFileChooser.h"
#include "tests/support/StateBlob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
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

using ::blobOf;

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
        return [this] (const ModalFileChooser::Request& request) {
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

// A named pipe at `file` that tells whether anything opened it for reading.
// A thread waits to open its writing end, which succeeds only once a reader
// has come, and closes it at once, so a reader sees the end instead of
// waiting for ever.
class WatchedPipe
{
public:
    explicit WatchedPipe (const juce::File& file) : path (file.getFullPathName().toStdString())
    {
        created = ::mkfifo (path.c_str(), 0644) == 0;
        if (created)
            writer = std::thread ([this] {
                const auto end = ::open (path.c_str(), O_WRONLY);
                if (! released)
                    openedByReader = true;
                if (end >= 0)
                    ::close (end);
            });
    }

    ~WatchedPipe() { wasOpened(); }

    // Ends the watch; true when something opened the pipe for reading.
    bool wasOpened()
    {
        if (writer.joinable())
        {
            released = true;
            const auto end = ::open (path.c_str(), O_RDONLY | O_NONBLOCK);
            writer.join();
            if (end >= 0)
                ::close (end);
        }
        return openedByReader;
    }

    bool created = false;

private:
    std::string path;
    std::atomic<bool> released { false };
    std::atomic<bool> openedByReader { false };
    std::thread writer;
};

// Counts the property changes a listener of the state tree hears.
struct CountingListener : juce::ValueTree::Listener
{
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++changes; }
    int changes = 0;
};
} // namespace PresetTestSupport
