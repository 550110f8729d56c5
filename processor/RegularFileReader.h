#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// Reads small files that the system keeps for itself (state and preset
// files, the editor's settings) only when they are regular files no larger
// than the caller's limit. Anything else that carries such a name is refused
// before it is opened: a named pipe would hold the reading thread until
// something writes into it, a device such as /dev/zero never ends, and a
// huge file takes seconds and gigabytes to read for nothing. Links are
// followed: a link to a device is as endless as the device.
class RegularFileReader
{
public:
    enum class Verdict
    {
        readable,   // a regular file within the limit
        missing,    // nothing of that name
        notRegular, // a folder, pipe, device or socket
        tooLarge,   // a regular file larger than the limit
        unreadable  // the system refused to look at or open it (errorNumber says why)
    };

    struct Result
    {
        Verdict verdict = Verdict::missing;
        int errorNumber = 0;
        juce::MemoryBlock bytes;
    };

    // What a look at the file, without opening it, finds.
    static Verdict check (const juce::File& file, std::size_t largestSize);

    // The file's bytes when it is readable. The file is opened without
    // waiting and looked at again once open, so one that was replaced by a
    // pipe in between is still refused; one that grew beyond the limit in
    // between is refused as too large.
    static Result read (const juce::File& file, std::size_t largestSize);
};
