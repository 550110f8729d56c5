#pragma once

#include "tools/host/MemoryStateDictionary.h"

#include <juce_core/juce_core.h>

// A saved state or preset file, as --state reads it.
namespace StateFile
{
// The file's bytes; throws HostError when it is missing, unreadable, not a
// regular file (a device or a FIFO would never end), empty or larger than a
// state blob may be (StateBlobReader::largestSize, 1 MB).
MemoryStateDictionary::Bytes read (const juce::File& file);

// True when `blob` is exactly one tree of the same type as `ownState`, the
// state the plug-in saves itself: nothing missing and nothing after it. Both
// are read by the plug-in's own bounded reader, so a blob crafted to exhaust
// the framework's reader is refused here as well.
bool holdsTheSameKindOfState (const MemoryStateDictionary::Bytes& blob, const MemoryStateDictionary::Bytes& ownState);
} // namespace StateFile
