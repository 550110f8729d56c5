/*
 * Writes a new file under a random temporary name in the target's folder and renames it onto the
 * target only after every write, the flush and the close have succeeded. Callers write or seek
 * first, then call finishWriting(), then replaceTarget(), or commit() for both in that order. Each
 * write or seek failure is stored as the first error and makes later writes refuse, and
 * finishWriting() reports it. Any failure, or destruction before the rename, closes the descriptor
 * and unlinks the temporary file. The stream adapter forwards every call to the file, so both
 * share one descriptor and one error state.
 */
#include "tools/host/ReplacementFile.h"

#include "tools/host/HostError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace
{
std::string pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

std::string systemError (int error)
{
    return std::strerror (error);
}

// Hands every write to the file; the file, not the stream, owns the
// descriptor and the error state.
class ReplacementFileStream : public juce::OutputStream
{
public:
    explicit ReplacementFileStream (ReplacementFile& fileToUse) : file (fileToUse) {}

    // Bytes go straight to the descriptor with no buffer here, so there is nothing to flush;
    // reaching the disk is left to finishWriting().
    void flush() override {}
    bool setPosition (juce::int64 newPosition) override { return file.setPosition (newPosition); }
    juce::int64 getPosition() override { return file.getPosition(); }
    bool write (const void* data, size_t size) override { return file.write (data, size); }

private:
    ReplacementFile& file;
};
} // namespace

const ReplacementFile::SystemCalls& ReplacementFile::SystemCalls::posix() noexcept
{
    // Built once on first use and shared by every ReplacementFile that takes the default.
    static const SystemCalls calls { ::write, ::fsync, ::close, std::rename };
    return calls;
}

ReplacementFile::ReplacementFile (const juce::File& targetFile, const SystemCalls& callsToUse)
    : calls (callsToUse),
      target (targetFile)
{
    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory())
        throw HostError::failure ("output folder does not exist: " + pathOf (folder));
    if (target.isDirectory())
        throw HostError::failure ("cannot write " + pathOf (target) + ": it is a folder");

    // Like mkstemp, but created with the permissions any new file gets, as
    // the target would have had.
    juce::Random random;
    const juce::String letters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    // At most 100 names are tried, and the loop ends as soon as one opens.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        juce::String unique;
        // Six characters drawn from 62 letters and digits give 62^6 possible names.
        for (int i = 0; i < 6; ++i)
            unique += letters[random.nextInt (letters.length())];

        temporary = folder.getChildFile (temporaryPrefix + target.getFileName() + "-" + unique + temporarySuffix);
        // O_EXCL makes open fail with EEXIST when the name is already taken, so an existing file
        // is never opened or truncated; the mode 0666 is narrowed by the umask.
        fd = ::open (pathOf (temporary).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Any error other than a name clash, such as a folder without write permission, would
        // recur with every name, so trying again is pointless.
        if (fd < 0 && errno != EEXIST)
            break;
    }

    if (fd < 0)
    {
        // errno is saved before the message is built, because the string calls could change it.
        const auto error = errno;
        temporary = juce::File();
        throw HostError::failure ("cannot write beside " + pathOf (target) + ": " + systemError (error));
    }
}

ReplacementFile::~ReplacementFile()
{
    // After the rename the temporary name is gone and the file is the target, so unlinking must
    // not happen then.
    if (! replaced)
        closeAndRemove();
}

bool ReplacementFile::write (const void* data, size_t size)
{
    // Refusing once an error is stored keeps the first error as the one that is reported.
    if (fd < 0 || ! firstError.empty())
        return false;

    const auto* bytes = static_cast<const char*> (data);
    while (size > 0)
    {
        const auto written = calls.write (fd, bytes, size);
        // A signal interrupted the call before anything was written, so the same bytes are written
        // again.
        if (written < 0 && errno == EINTR)
            continue;
        // A zero return is treated as failure, because retrying it could loop forever.
        if (written <= 0)
        {
            firstError = written < 0 ? systemError (errno) : "nothing was written";
            return false;
        }
        // Partial writes continue from where they stopped: with 1000 bytes and a first return of
        // 600, the next call writes the remaining 400.
        bytes += written;
        size -= (size_t) written;
        position += written;
    }
    return true;
}

bool ReplacementFile::setPosition (int64_t newPosition)
{
    if (fd < 0 || ! firstError.empty())
        return false;

    // lseek is called directly and is not one of the replaceable calls.
    if (::lseek (fd, (off_t) newPosition, SEEK_SET) < 0)
    {
        firstError = systemError (errno);
        return false;
    }
    position = newPosition;
    return true;
}

void ReplacementFile::throwWriteError()
{
    fail (firstError.empty() ? "the write was refused" : firstError);
}

void ReplacementFile::finishWriting()
{
    if (fd < 0)
        fail ("the file is closed");
    if (! firstError.empty())
        fail (firstError);

    // The data must be on the disk before the rename, or the target could end up naming an
    // incomplete file.
    if (calls.fsync (fd) != 0)
        fail (systemError (errno));

    // The descriptor is gone after close, whatever it returns.
    const auto closed = calls.close (fd);
    fd = -1;
    if (closed != 0)
        fail (systemError (errno));

    // Set only when the flush and the close both succeeded; replaceTarget() requires it.
    finished = true;
}

void ReplacementFile::replaceTarget()
{
    if (! finished)
        fail ("the file was not finished");

    // The temporary file lives in the target's own folder, so the rename stays within one file
    // system and replaces the target in one step.
    if (calls.rename (pathOf (temporary).c_str(), pathOf (target).c_str()) != 0)
        fail (systemError (errno));

    // Set before the folder sync, so the destructor never unlinks the file that now has the
    // target's name.
    replaced = true;

    // Makes the rename itself durable; a failure here loses nothing, since
    // the new file is complete under its final name either way.
    const auto folder = ::open (pathOf (target.getParentDirectory()).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0)
    {
        ::fsync (folder);
        ::close (folder);
    }
}

std::unique_ptr<juce::OutputStream> ReplacementFile::createStream()
{
    // The stream keeps a reference, so this ReplacementFile must outlive it.
    return std::make_unique<ReplacementFileStream> (*this);
}

void ReplacementFile::fail (const std::string& what)
{
    const auto error = what;
    closeAndRemove();
    throw HostError::failure ("cannot write " + pathOf (target) + ": " + error);
}

// Each step checks and then clears what it releases, so repeated calls do nothing more. Clearing
// finished makes a later replaceTarget() fail.
void ReplacementFile::closeAndRemove() noexcept
{
    if (fd >= 0)
    {
        ::close (fd);
        fd = -1;
    }
    if (temporary != juce::File())
        ::unlink (pathOf (temporary).c_str());
    temporary = juce::File();
    finished = false;
}
