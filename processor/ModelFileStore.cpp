#include "processor/ModelFileStore.h"

#include "platform/ReplacementFile.h"
#include "processor/ModelResources.h"

#include <algorithm>
#include <array>
#include <atomic>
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
    // Per boost position: the file holds this process's model.
    std::array<std::atomic<bool>, ModelResources::count> ownFiles {};
};

// A temporary file older than this is left over from a process that ended
// while writing; younger ones may belong to a process writing right now.
const juce::RelativeTime staleTemporaryAge = juce::RelativeTime::minutes (1);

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
    if (live.count++ == 0)
        removeStaleTemporaryFiles();

    juce::Array<juce::File> files;
    for (size_t position = 0; position < ModelResources::all().size(); ++position)
    {
        const auto& resource = ModelResources::all()[position];
        const auto file = getFolder().getChildFile (resource.fileName);
        const auto result = writeIfDifferent (file, resource.data, resource.size);
        live.ownFiles[position] = result != WriteResult::notWritten;
        files.add (file);
    }
    return files;
}

void ModelFileStore::release (const juce::Array<juce::File>& files)
{
    auto& live = liveProcessors();
    const std::lock_guard<std::mutex> guard (live.lock);

    if (--live.count == 0)
        removeOwnFiles (files);
}

bool ModelFileStore::holdsOwnModel (int position) noexcept
{
    const auto& ownFiles = liveProcessors().ownFiles;
    return position >= 0 && position < (int) ownFiles.size() && ownFiles[(size_t) position].load();
}

ModelFileStore::WriteResult ModelFileStore::writeIfDifferent (const juce::File& file, const void* data, size_t size)
{
    if (holdsExactly (file, data, size))
        return WriteResult::alreadyIdentical;

    // A directory of that name, or a missing Documents folder, makes the
    // write fail: the file is skipped and loading it later falls back to the
    // embedded copy.
    return ReplacementFile::replaceContent (file.getFullPathName().toStdString(), data, size)
               ? WriteResult::written
               : WriteResult::notWritten;
}

void ModelFileStore::removeStaleTemporaryFiles()
{
    // The temporary files of model writes, told apart from every other file
    // by the names that the replacement gives them.
    const auto now = juce::Time::getCurrentTime();
    for (const auto& file : getFolder().findChildFiles (juce::File::findFiles, false, ".*.tmp"))
    {
        const auto name = file.getFileName().toStdString();
        const auto isModelWrite = std::any_of (ModelResources::all().begin(), ModelResources::all().end(),
                                               // clang-format off
                                               [&name] (const auto& resource)
                                               { return ReplacementFile::isTemporaryFileFor (name, resource.fileName); });
        // clang-format on
        if (isModelWrite && file.getLastModificationTime() < now - staleTemporaryAge)
            file.deleteFile();
    }
}

void ModelFileStore::removeOwnFiles (const juce::Array<juce::File>& files)
{
    for (int position = 0; position < files.size(); ++position)
    {
        const auto& file = files.getReference (position);
        if (! holdsOwnModel (position) || ! file.existsAsFile())
            continue;

        if (file.deleteFile())
            std::cerr << "Deleted file: " << file.getFullPathName() << '\n'
                      << std::flush;
        else
            std::cerr << "Failed to delete file: " << file.getFullPathName() << '\n'
                      << std::flush;
    }
}
