/*
 * Loads a saved state file as raw bytes, refusing files that are missing, not regular, unreadable,
 * empty or over the size cap. It can then check that a blob is exactly one state tree of the
 * plug-in's own type, by parsing it and re-serialising it.
 */
#include "tools/host/StateFile.h"

#include "processor/RegularFileReader.h"
#include "processor/StateBlobReader.h"
#include "tools/host/HostError.h"

#include <cstring>

MemoryStateDictionary::Bytes StateFile::read (const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();
    const auto result = RegularFileReader::read (file, StateBlobReader::largestSize);

    // Only the readable verdict falls through; every other verdict throws with the path.
    switch (result.verdict)
    {
        case RegularFileReader::Verdict::readable: break;
        case RegularFileReader::Verdict::missing: throw HostError::failure ("state file not found: " + path);
        case RegularFileReader::Verdict::notRegular: throw HostError::failure ("state file is not a regular file: " + path);
        case RegularFileReader::Verdict::tooLarge: throw HostError::failure ("state file is too large (over 1 MB): " + path);
        case RegularFileReader::Verdict::unreadable:
            throw HostError::failure ("cannot read state file " + path + ": " + std::strerror (result.errorNumber));
    }

    // A readable file of zero bytes is still refused.
    if (result.bytes.isEmpty())
        throw HostError::failure ("state file is empty: " + path);

    const auto* data = static_cast<const unsigned char*> (result.bytes.getData());
    return { data, data + result.bytes.getSize() };
}

bool StateFile::holdsTheSameKindOfState (const MemoryStateDictionary::Bytes& blob,
                                         const MemoryStateDictionary::Bytes& ownState)
{
    const auto tree = StateBlobReader::read (blob.data(), blob.size());
    const auto own = StateBlobReader::read (ownState.data(), ownState.size());
    // Fails when either blob does not parse or when the two root types differ.
    if (! tree.isValid() || ! own.isValid() || tree.getType() != own.getType())
        return false;

    // Re-serialising must reproduce the blob byte for byte; a valid tree followed by one stray
    // byte writes one byte fewer than blob.size(), so it is refused.
    juce::MemoryOutputStream written;
    tree.writeToStream (written);
    return written.getDataSize() == blob.size() && std::memcmp (written.getData(), blob.data(), blob.size()) == 0;
}
