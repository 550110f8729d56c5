#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

// Reads a state blob (a host's saved state, a preset file) into a tree, the
// one way every part of the system parses one. The framework's reader,
// juce::ValueTree::readFromStream, trusts every count in the stream and
// recurses without bound: a few bytes claiming billions of properties,
// children or array elements keep it busy for minutes or make it reserve
// gigabytes, and deep nesting overflows the stack. So the bytes are checked
// first, without building anything, by walking them exactly as the reader
// would; the blob is refused when
//   - it is larger than largestSize,
//   - a count is negative or larger than the bytes that remain could hold,
//   - trees and values nest deeper than maximumDepth,
//   - it holds more than maximumEntries trees, properties and array elements
//     in all, or more than maximumNameBytes in the names of its trees and
//     properties.
// Together these bound the time the reader takes as well: the walk is one
// pass over at most largestSize bytes, and the reader's work per property
// grows with the properties before it, while every name is looked up in the
// framework's pool of names by comparing whole strings.
// The limits lie far above any state this plug-in writes (some 500 bytes,
// three levels with the values, about thirty entries, some 200 bytes of
// names). A blob that merely ends early passes as long as its counts fit
// what remains: the reader reads the missing bytes as zeros and keeps what
// it got.
class StateBlobReader
{
public:
    static constexpr std::size_t largestSize = 1 << 20;
    static constexpr int maximumDepth = 64;
    static constexpr int maximumEntries = 4096;
    static constexpr std::size_t maximumNameBytes = 65536;

    // The tree the blob holds, or an invalid tree when it holds none or is
    // refused.
    static juce::ValueTree read (const void* data, std::size_t size);

    // True when the framework's reader may be given these bytes.
    static bool isSafeToRead (const void* data, std::size_t size) noexcept;
};
