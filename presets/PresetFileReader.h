#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Opens preset files for reading. A named pipe, a device or a socket that
// carries a preset's name is never opened: a pipe holds the message thread
// until something writes into it, and a device such as /dev/zero never ends.
struct PresetFileReader
{
    // The stream on `file`, or null when `file` is such a special file or
    // does not open.
    static std::unique_ptr<juce::FileInputStream> open (const juce::File& file);
};
