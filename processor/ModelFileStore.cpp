#include "processor/ModelFileStore.h"

#include "processor/ModelResources.h"

#include <iostream>
#include <mutex>

namespace
{
// Constructions and destructions may happen on different threads; the count
// of live processors and the file operations that depend on it are kept
// together under one lock.
struct LiveProcessors
{
    std::mutex lock;
    int count = 0;
};

LiveProcessors& liveProcessors()
{
    static LiveProcessors instance;
    return instance;
}

bool holdsExactly (const juce::File& file, const void* data, size_t size)
{
    if (! file.existsAsFile() || file.getSize() != (juce::int64) size)
        return false;

    juce::MemoryBlock existing;
    return file.loadFileAsData (existing) && existing.matches (data, size);
}
} // namespace

juce::File ModelFileStore::getFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

juce::Array<juce::File> ModelFileStore::acquire()
{
    auto& live = liveProcessors();
    const std::lock_guard<std::mutex> guard (live.lock);
    ++live.count;

    juce::Array<juce::File> files;
    for (const auto& resource : ModelResources::all())
    {
        const auto file = getFolder().getChildFile (resource.fileName);
        writeIfDifferent (file, resource.data, resource.size);
        files.add (file);
    }
    return files;
}

void ModelFileStore::release (const juce::Array<juce::File>& files)
{
    auto& live = liveProcessors();
    const std::lock_guard<std::mutex> guard (live.lock);

    if (--live.count == 0)
        removeAll (files);
}

void ModelFileStore::writeIfDifferent (const juce::File& file, const void* data, size_t size)
{
    // A directory of that name, or a missing Documents folder, makes the
    // write fail: the file is skipped and loading it later falls back to the
    // embedded copy.
    if (file.isDirectory() || ! file.getParentDirectory().isDirectory() || holdsExactly (file, data, size))
        return;

    juce::TemporaryFile temporary (file);
    {
        juce::FileOutputStream stream (temporary.getFile(), 16384);
        if (! stream.openedOk() || ! stream.write (data, size))
            return;
        stream.flush();
        if (stream.getStatus().failed())
            return;
    }
    temporary.overwriteTargetFileWithTemporary();
}

void ModelFileStore::removeAll (const juce::Array<juce::File>& files)
{
    for (const auto& file : files)
    {
        if (! file.existsAsFile())
            continue;

        if (file.deleteFile())
            std::cerr << "Deleted file: " << file.getFullPathName() << '\n' << std::flush;
        else
            std::cerr << "Failed to delete file: " << file.getFullPathName() << '\n' << std::flush;
    }
}
