#pragma once

#include <cstddef>

// Checks a state blob before juce::ValueTree::readFromStream sees it. That
// reader trusts every count in the stream and recurses without bound: a few
// bytes claiming billions of properties, children or array elements keep it
// busy for minutes or make it reserve gigabytes, and deep nesting overflows
// the stack. The check walks the blob exactly as the reader would, without
// building anything, and fails it when
//   - a count is negative or larger than the bytes that remain could hold,
//   - trees and values nest deeper than maximumDepth,
//   - it holds more than maximumEntries trees, properties and array elements
//     in all, or more than maximumNameBytes in the names of its trees and
//     properties. These two bound the time the reader takes: its work per
//     property grows with the properties before it, and every name is looked
//     up in the framework's pool of names by comparing whole strings.
// The limits lie far above any state this plug-in writes (three levels with
// the values, about thirty entries, some 200 bytes of names). A blob that merely ends early passes as
// long as its counts fit what remains: the reader reads the missing bytes as
// zeros and keeps what it got.
class StateBlobValidator
{
public:
    static constexpr int maximumDepth = 64;
    static constexpr int maximumEntries = 4096;
    static constexpr std::size_t maximumNameBytes = 65536;

    // True when readFromStream may be given these bytes.
    static bool isSafeToRead (const void* data, std::size_t size) noexcept;
};
