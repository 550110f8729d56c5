#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The modal file dialogs of the preset store and the preset list go through
// a function of this type, so that a test can answer them as a user would.
struct ModalFileChooser
{
    // What the dialog is asked: its title, the file or folder it starts at,
    // its file patterns and its juce::FileBrowserComponent flags.
    struct Request
    {
        juce::String title;
        juce::File initialFileOrDirectory;
        juce::String filePatterns;
        int flags = 0;
    };

    // Returns the file the user confirmed, or an empty juce::File when the
    // dialog was cancelled.
    using Function = std::function<juce::File (const Request&)>;

    // Runs the platform's dialog in a modal loop.
    static juce::File showDialog (const Request& request);
};
