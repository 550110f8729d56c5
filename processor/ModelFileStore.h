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

    // Unregisters one live processor. The last one deletes those of the
    // given files that hold this process's models, reporting each deletion on
    // the standard error stream.
    static void release (const juce::Array<juce::File>& files);

    // Whether the model file of boost position `position` holds the model
    // this process put there: the latest acquire wrote it or found it
    // holding exactly its model. Any other file of that name (a write that
    // failed or was skipped) belongs to someone else: it is neither loaded
    // nor deleted. Lock-free, for the audio thread.
    static bool holdsOwnModel (int position) noexcept;

    // The folder that holds the model files: the user's Documents folder.
    static juce::File getFolder();

private:
    enum class WriteResult
    {
        alreadyIdentical,
        written,
        notWritten
    };

    static WriteResult writeIfDifferent (const juce::File& file, const void* data, size_t size);
    static void removeStaleTemporaryFiles();
    static void removeOwnFiles (const juce::Array<juce::File>& files);
};
