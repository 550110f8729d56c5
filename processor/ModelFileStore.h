#pragma once

#include <juce_core/juce_core.h>

// Keeps the embedded network models as files in the user's Documents folder
// for as long as any processor of this process is alive. Every processor
// acquires the files when it is constructed and releases them when it is
// destroyed; the last one to go removes them.
//
// The files are shared by every processor of every process of the user, so
// each one is replaced as a whole (written beside it, then renamed over it):
// a reader always finds exactly one complete model in it.
class ModelFileStore
{
public:
    // Registers one more live processor and writes every model file that
    // does not already hold exactly its model. Returns the five files in
    // boost order, whether or not each write succeeded.
    static juce::Array<juce::File> acquire();

    // Unregisters one live processor. The last one deletes the given files,
    // reporting each deletion on the standard error stream.
    static void release (const juce::Array<juce::File>& files);

    // The folder that holds the model files: the user's Documents folder.
    static juce::File getFolder();

private:
    static void writeIfDifferent (const juce::File& file, const void* data, size_t size);
    static void removeAll (const juce::Array<juce::File>& files);
};
