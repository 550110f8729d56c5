#include "tools/host/StateFile.h"

#include "tools/host/HostError.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

MemoryStateDictionary::Bytes StateFile::read (const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();

    // Opening does not wait for a writer, so a FIFO is refused, not waited on.
    const auto fd = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        if (errno == ENOENT)
            throw HostError::failure ("state file not found: " + path);
        throw HostError::failure ("cannot read state file " + path + ": " + std::strerror (errno));
    }

    const juce::ScopeGuard closeOnExit { [fd] { ::close (fd); } };

    struct stat status {};
    if (::fstat (fd, &status) != 0 || ! S_ISREG (status.st_mode))
        throw HostError::failure ("state file is not a regular file: " + path);
    if ((uint64_t) status.st_size > largestSize)
        throw HostError::failure ("state file is too large (over 1 MB): " + path);

    // Reads one byte more than allowed, in case the file grew meanwhile.
    MemoryStateDictionary::Bytes bytes (largestSize + 1);
    size_t size = 0;
    while (size < bytes.size())
    {
        const auto got = ::read (fd, bytes.data() + size, bytes.size() - size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw HostError::failure ("cannot read state file " + path + ": " + std::strerror (errno));
        if (got == 0)
            break;
        size += (size_t) got;
    }

    if (size > largestSize)
        throw HostError::failure ("state file is too large (over 1 MB): " + path);
    if (size == 0)
        throw HostError::failure ("state file is empty: " + path);

    bytes.resize (size);
    return bytes;
}

bool StateFile::holdsTheSameKindOfState (const MemoryStateDictionary::Bytes& blob,
                                         const MemoryStateDictionary::Bytes& ownState)
{
    const auto tree = juce::ValueTree::readFromData (blob.data(), blob.size());
    const auto own = juce::ValueTree::readFromData (ownState.data(), ownState.size());
    if (! tree.isValid() || ! own.isValid() || tree.getType() != own.getType())
        return false;

    juce::MemoryOutputStream written;
    tree.writeToStream (written);
    return written.getDataSize() == blob.size() && std::memcmp (written.getData(), blob.data(), blob.size()) == 0;
}
