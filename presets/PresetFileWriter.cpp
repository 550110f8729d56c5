#include "presets/PresetFileWriter.h"

#include <filesystem>
#include <system_error>

namespace
{
constexpr size_t streamBufferSize = 16384;

std::filesystem::path toPath (const juce::File& file)
{
    return std::filesystem::u8path (file.getFullPathName().toStdString());
}
} // namespace

bool PresetFileWriter::writeWholeBlock (juce::OutputStream& stream, const juce::MemoryBlock& content)
{
    return content.isEmpty() || stream.write (content.getData(), content.getSize());
}

juce::File PresetFileWriter::temporaryFileFor (const juce::File& target)
{
    return target.getParentDirectory().getNonexistentChildFile ("." + target.getFileName(), ".tmp", false);
}

bool PresetFileWriter::replaceContent (const juce::File& target,
                                       const juce::MemoryBlock& content,
                                       const WriteFunction& write)
{
    if (target == juce::File() || target.isDirectory())
        return false;

    // Deletes the temporary file on every way out; after the rename there
    // is nothing left to delete.
    const juce::TemporaryFile temporary (target, temporaryFileFor (target));

    {
        juce::FileOutputStream stream (temporary.getFile(), streamBufferSize);
        if (! stream.openedOk() || ! write (stream, content))
            return false;

        stream.flush();
        if (stream.getStatus().failed())
            return false;
    }

    // The stream reports a short write only through the file's length, so
    // the bytes are read back before they replace anything.
    juce::MemoryBlock written;
    if (! temporary.getFile().loadFileAsData (written) || written != content)
        return false;

    std::error_code error;
    std::filesystem::rename (toPath (temporary.getFile()), toPath (target), error);
    return ! error;
}
