#include "processor/StateBlobReader.h"

#include <cstdint>
#include <limits>

namespace
{
// The smallest encodings juce::ValueTree::writeToStream produces: a property
// is a name of at least one character, its terminator and the value's size
// byte; a tree is a type of at least one character, its terminator and two
// counts; an array element is at least its size byte.
constexpr std::size_t minimumPropertyBytes = 3;
constexpr std::size_t minimumTreeBytes = 4;
constexpr std::size_t minimumElementBytes = 1;

// The type markers of juce::var's stream form that the reader treats apart
// from "skip the value's bytes".
enum Marker : std::uint8_t
{
    markerInt = 1,
    markerBoolTrue = 2,
    markerBoolFalse = 3,
    markerDouble = 4,
    markerInt64 = 6,
    markerArray = 7
};

// Follows the reader over the bytes. Reads past the end give zeros, as the
// reader's do.
class BlobWalker
{
public:
    BlobWalker (const std::uint8_t* data, std::size_t size) noexcept : next (data), end (data + size) {}

    bool acceptsBlob() noexcept
    {
        tree (1);
        return ! failed;
    }

private:
    // One tree at `depth` (the root is 1). Returns whether the reader gets a
    // valid tree there; an invalid child ends its parent's list of children.
    bool tree (int depth) noexcept
    {
        const auto typeLength = string();
        if (typeLength == 0)
            return false;
        if (depth > StateBlobReader::maximumDepth || ! addEntry() || ! addName (typeLength))
            return fail();

        int properties = 0;
        if (! count (properties, minimumPropertyBytes))
            return fail();
        for (int i = 0; i < properties && ! failed; ++i)
        {
            if (! addEntry())
                return fail();
            // The reader skips an empty name without reading a value.
            const auto nameLength = string();
            if (nameLength > 0 && addName (nameLength))
                value (depth + 1);
            else if (nameLength > 0)
                return fail();
        }

        int children = 0;
        if (failed || ! count (children, minimumTreeBytes))
            return fail();
        for (int i = 0; i < children && ! failed; ++i)
            if (! tree (depth + 1))
                break;
        return true;
    }

    // One juce::var: its size (marker and payload), the marker, the payload.
    void value (int depth) noexcept
    {
        int size = 0;
        if (depth > StateBlobReader::maximumDepth || ! count (size, 1))
        {
            fail();
            return;
        }
        if (size == 0)
            return;

        switch (byte())
        {
            case markerInt: skip (4); break;
            case markerDouble:
            case markerInt64: skip (8); break;
            case markerBoolTrue:
            case markerBoolFalse: break;
            case markerArray:
            {
                int elements = 0;
                if (! count (elements, minimumElementBytes))
                {
                    fail();
                    return;
                }
                for (int i = 0; i < elements && ! failed; ++i)
                {
                    if (! addEntry())
                    {
                        fail();
                        return;
                    }
                    value (depth + 1);
                }
                break;
            }
            // Strings, binary data and unknown markers: the rest of the size.
            default: skip ((std::size_t) size - 1); break;
        }
    }

    // A count in juce's compressed form, which must be one that the bytes
    // after it could hold, at `minimumBytes` per item.
    bool count (int& result, std::size_t minimumBytes) noexcept
    {
        result = 0;
        const std::uint8_t sizeByte = byte();
        if (sizeByte == 0)
            return true;

        const std::size_t numBytes = sizeByte & 0x7f;
        if (numBytes > 4)
            return false;
        if (remaining() < numBytes)
        {
            // The reader gets a short read and takes the count as 0.
            skip (remaining());
            return true;
        }

        std::uint32_t magnitude = 0;
        for (std::size_t i = 0; i < numBytes; ++i)
            magnitude |= (std::uint32_t) byte() << (8 * i);

        const bool negative = (sizeByte & 0x80) != 0 && magnitude != 0;
        if (negative || magnitude > (std::uint32_t) std::numeric_limits<int>::max()
            || magnitude > remaining() / minimumBytes)
            return false;

        result = (int) magnitude;
        return true;
    }

    // A zero-terminated string; returns its length without the terminator.
    std::size_t string() noexcept
    {
        const auto* start = next;
        while (next < end && *next != 0)
            ++next;
        const auto length = (std::size_t) (next - start);
        if (next < end)
            ++next;
        return length;
    }

    std::uint8_t byte() noexcept { return next < end ? *next++ : 0; }
    void skip (std::size_t numBytes) noexcept { next += numBytes < remaining() ? numBytes : remaining(); }
    std::size_t remaining() const noexcept { return (std::size_t) (end - next); }
    bool addEntry() noexcept { return ++entries <= StateBlobReader::maximumEntries; }

    bool addName (std::size_t length) noexcept
    {
        nameBytes += length;
        return nameBytes <= StateBlobReader::maximumNameBytes;
    }

    bool fail() noexcept
    {
        failed = true;
        return false;
    }

    const std::uint8_t* next;
    const std::uint8_t* const end;
    int entries = 0;
    std::size_t nameBytes = 0;
    bool failed = false;
};
} // namespace

juce::ValueTree StateBlobReader::read (const void* data, std::size_t size)
{
    if (size == 0 || ! isSafeToRead (data, size))
        return {};
    return juce::ValueTree::readFromData (data, size);
}

bool StateBlobReader::isSafeToRead (const void* data, std::size_t size) noexcept
{
    if (size > largestSize)
        return false;
    if (data == nullptr)
        return size == 0;
    return BlobWalker (static_cast<const std::uint8_t*> (data), size).acceptsBlob();
}
