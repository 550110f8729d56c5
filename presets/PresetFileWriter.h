#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Replaces a file's content as one step: the new bytes go to a temporary
// file beside the target, are checked, and only then take the target's
// place by a rename. A save that fails anywhere leaves the target exactly as
// it was and removes the temporary file.
struct PresetFileWriter
{
    // Writes `content` into an opened stream; false when any write failed.
    using WriteFunction = std::function<bool (juce::OutputStream& stream, const juce::MemoryBlock& content)>;

    // Writes the whole block in one call (nothing for an empty block).
    static bool writeWholeBlock (juce::OutputStream& stream, const juce::MemoryBlock& content);

    // True when `target` now holds exactly `content`. A directory or an
    // empty path is never written.
    static bool replaceContent (const juce::File& target,
                                const juce::MemoryBlock& content,
                                const WriteFunction& write = writeWholeBlock);

    // The name of the temporary file that a save of `target` writes first.
    // It starts with a dot and does not end in the target's extension, so a
    // listing of presets never shows one.
    static juce::File temporaryFileFor (const juce::File& target);
};
