/*
 * Runs a modal JUCE file chooser for the request, returning the confirmed file, or an empty one on
 * cancel.
 */
#include "presets/ModalFileChooser.h"

#include <juce_gui_basics/juce_gui_basics.h>

juce::File ModalFileChooser::showDialog (const Request& request)
{
    juce::FileChooser chooser (request.title, request.initialFileOrDirectory, request.filePatterns);
    return chooser.showDialog (request.flags, nullptr) ? chooser.getResult() : juce::File();
}
