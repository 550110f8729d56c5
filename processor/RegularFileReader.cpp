/*
 * Implements both entry points with POSIX calls. check only stats the path. read stats the path,
 * opens it without blocking, stats the open descriptor again and reads 16 KiB chunks until end of
 * file. Each step can end in a refusal carrying a verdict and, where the system failed, its errno.
 */
#include "processor/RegularFileReader.h"

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Verdict = RegularFileReader::Verdict;

// The type is tested before the size, so a folder or device reports notRegular, never tooLarge,
// and a size equal to the limit is still readable.
Verdict verdictOn (const struct stat& status, std::size_t largestSize)
{
    if (! S_ISREG (status.st_mode))
        return Verdict::notRegular;
    if ((std::uint64_t) status.st_size > largestSize)
        return Verdict::tooLarge;
    return Verdict::readable;
}

RegularFileReader::Result refusal (Verdict verdict, int errorNumber = 0)
{
    RegularFileReader::Result result;
    result.verdict = verdict;
    result.errorNumber = errorNumber;
    return result;
}
} // namespace

RegularFileReader::Verdict RegularFileReader::check (const juce::File& file, std::size_t largestSize)
{
    struct stat status = {};
    if (::stat (file.getFullPathName().toRawUTF8(), &status) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Verdict::missing : Verdict::unreadable;
    return verdictOn (status, largestSize);
}

RegularFileReader::Result RegularFileReader::read (const juce::File& file, std::size_t largestSize)
{
    const auto* path = file.getFullPathName().toRawUTF8();

    struct stat status = {};
    if (::stat (path, &status) != 0)
        return refusal (errno == ENOENT || errno == ENOTDIR ? Verdict::missing : Verdict::unreadable, errno);
    if (const auto verdict = verdictOn (status, largestSize); verdict != Verdict::readable)
        return refusal (verdict);

    // Opening does not wait for a writer, should a pipe have taken the
    // file's place since the look above.
    const auto fd = ::open (path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return refusal (errno == ENOENT ? Verdict::missing : Verdict::unreadable, errno);
    const juce::ScopeGuard closeOnExit { [fd] { ::close (fd); } };

    // Looking at the descriptor rather than the path judges the object that was actually opened.
    if (::fstat (fd, &status) != 0)
        return refusal (Verdict::unreadable, errno);
    if (const auto verdict = verdictOn (status, largestSize); verdict != Verdict::readable)
        return refusal (verdict);

    // Read to the end rather than for the size looked at, in case the file
    // grew meanwhile.
    Result result;
    result.verdict = Verdict::readable;
    char chunk[16384];
    for (;;)
    {
        const auto got = ::read (fd, chunk, sizeof chunk);
        // A read interrupted by a signal is retried rather than refused.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return refusal (Verdict::unreadable, errno);
        if (got == 0)
            return result;
        // The limit applies to the bytes actually read. With a limit of 20000, chunks of 16384 and
        // then 4000 give 20384, which is more than 20000, so the result is tooLarge.
        if (result.bytes.getSize() + (std::size_t) got > largestSize)
            return refusal (Verdict::tooLarge);
        result.bytes.append (chunk, (std::size_t) got);
    }
}
