#pragma once

#include "tools/host/MemoryStateDictionary.h"

#include <juce_core/juce_core.h>

#include <cstddef>

// A saved state or preset file, as --state reads it.
namespace StateFile
{
// A state is a few hundred bytes; a file larger than this holds none.
constexpr size_t largestSize = 1 << 20;

// The file's bytes; throws HostError when it is missing, unreadable, not a
// regular file (a device or a FIFO would never end), empty or larger than
// largestSize.
MemoryStateDictionary::Bytes read (const juce::File& file);

// True when `blob` is exactly one tree of the same type as `ownState`, the
// state the plug-in saves itself: nothing missing and nothing after it.
bool holdsTheSameKindOfState (const MemoryStateDictionary::Bytes& blob, const MemoryStateDictionary::Bytes& ownState);
} // namespace StateFile
