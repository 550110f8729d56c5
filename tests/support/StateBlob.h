#pragma once

#include <juce_data_structures/juce_data_structures.h>

// `tree` written in the framework's stream format: the form of a state blob
// and of a preset file.
inline juce::MemoryBlock blobOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream stream (block, false);
    tree.writeToStream (stream);
    stream.flush();
    return block;
}
