/*
 * Writes new content under a unique temporary name in the target's folder, and renames it onto the
 * target only after the data has been flushed and the file closed. The constructor checks the path
 * and creates the temporary file exclusively. write and setPosition fill it, finishWriting flushes
 * and closes it, and replaceTarget renames it and then syncs the folder. Each failure goes through
 * fail, which keeps the first reason and unlinks the temporary file, so every later step just
 * returns false.
 */
#include "platform/ReplacementFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr std::string_view temporaryPrefix = ".zentrile-";
constexpr std::string_view temporarySuffix = ".tmp";
constexpr std::string_view uniqueLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr size_t uniqueLength = 6;

// File systems allow 255 bytes for a name; the part taken from the target's
// name leaves room for the rest of the temporary name.
constexpr size_t maxTargetNameBytes = 255 - temporaryPrefix.size() - 1 - uniqueLength - temporarySuffix.size();

std::string systemError (int error)
{
    return std::strerror (error);
}

std::string nameOf (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    // A path ending in '/' yields an empty name, which the constructor refuses.
    return slash == std::string::npos ? path : path.substr (slash + 1);
}

std::string folderOf (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    // A bare name lies in the working folder and "/a" in the root, so neither case yields an empty
    // folder path.
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr (0, slash);
}

bool isFolder (const std::string& path)
{
    struct stat status = {};
    return ::stat (path.c_str(), &status) == 0 && S_ISDIR (status.st_mode);
}

// The temporary name up to its unique part: the target's name, cut short at
// a character boundary of its UTF-8 when it is too long.
std::string temporaryStemFor (const std::string& targetName)
{
    // After the 10-byte prefix, the dash, 6 unique characters and the 4-byte suffix, at most 234
    // bytes of the target's name fit in 255; a shorter name is kept whole.
    auto length = std::min (targetName.size(), maxTargetNameBytes);
    // A byte of the form 10xxxxxx continues a UTF-8 character, so the cut moves back onto a
    // character's first byte; a 3-byte character at bytes 233 to 235 makes the stem keep bytes 0
    // to 232.
    while (length > 0 && length < targetName.size() && (static_cast<unsigned char> (targetName[length]) & 0xc0) == 0x80)
        --length;
    return std::string (temporaryPrefix) + targetName.substr (0, length) + "-";
}
} // namespace

const ReplacementFile::SystemCalls& ReplacementFile::SystemCalls::posix() noexcept
{
    // Built once on first use and shared by every object that takes the default, so the reference
    // each one keeps stays valid.
    static const SystemCalls calls { ::write, ::fsync, ::close, std::rename };
    return calls;
}

ReplacementFile::ReplacementFile (const std::string& targetPath, const SystemCalls& callsToUse)
    : calls (callsToUse),
      target (targetPath)
{
    const auto folder = folderOf (target);
    // The checks run in this order so that the error names the first problem: no file name, then a
    // missing folder, then a target that is itself a folder.
    if (nameOf (target).empty())
    {
        error = "cannot write \"" + target + "\": it names no file";
        return;
    }
    if (! isFolder (folder))
    {
        error = "output folder does not exist: " + folder;
        return;
    }
    if (isFolder (target))
    {
        error = "cannot write " + target + ": it is a folder";
        return;
    }

    // Like mkstemp, but created with the permissions any new file gets, as
    // the target would have had.
    std::mt19937 random { std::random_device {}() };
    std::uniform_int_distribution<size_t> letter (0, uniqueLetters.size() - 1);
    const auto stem = folder + "/" + temporaryStemFor (nameOf (target));
    // O_EXCL makes open fail rather than reuse an existing file; a name collision (EEXIST) retries
    // with fresh characters up to 100 times, and any other error ends the loop at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        std::string unique;
        for (size_t i = 0; i < uniqueLength; ++i)
            unique += uniqueLetters[letter (random)];

        temporary = stem + unique + std::string (temporarySuffix);
        fd = ::open (temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }

    // errno comes from the last open, EEXIST when all 100 names were taken; clearing the path
    // keeps closeAndRemove from unlinking a file this object did not create.
    if (fd < 0)
    {
        error = "cannot write beside " + target + ": " + systemError (errno);
        temporary.clear();
    }
}

ReplacementFile::~ReplacementFile()
{
    closeAndRemove();
}

bool ReplacementFile::write (const void* data, size_t size)
{
    if (! isWritable())
        return false;

    const auto* bytes = static_cast<const char*> (data);
    while (size > 0)
    {
        const auto written = calls.write (fd, bytes, size);
        // An interrupted call wrote nothing, so it is simply repeated.
        if (written < 0 && errno == EINTR)
            continue;
        // A return of 0 would never shrink size, so it counts as a failure instead of looping
        // forever.
        if (written <= 0)
            return fail (written < 0 ? systemError (errno) : "nothing was written");

        bytes += written;
        size -= (size_t) written;
        position += written;
    }
    return true;
}

bool ReplacementFile::setPosition (int64_t newPosition)
{
    if (! isWritable())
        return false;

    if (::lseek (fd, (off_t) newPosition, SEEK_SET) < 0)
        return fail (systemError (errno));

    position = newPosition;
    return true;
}

bool ReplacementFile::finishWriting()
{
    if (! isWritable())
        return false;

    // Flushing before close makes the data durable before replaceTarget can rename it.
    if (calls.fsync (fd) != 0)
        return fail (systemError (errno));

    // The descriptor is gone after close, whatever it returns.
    const auto closed = calls.close (fd);
    // Clearing fd before the check keeps fail's closeAndRemove from closing the descriptor twice;
    // it still unlinks the temporary file.
    fd = -1;
    if (closed != 0)
        return fail (systemError (errno));

    finished = true;
    return true;
}

bool ReplacementFile::replaceTarget()
{
    // An earlier failure has already removed the temporary file and recorded its reason.
    if (! error.empty())
        return false;
    // Without finishWriting the data may not be on disk, so the temporary file is removed instead
    // of renamed.
    if (! finished)
        return fail ("the file was not finished");

    if (calls.rename (temporary.c_str(), target.c_str()) != 0)
        return fail (systemError (errno));

    // The temporary name no longer exists, so clearing it stops the destructor from unlinking that
    // path.
    temporary.clear();

    // Makes the rename itself durable; a failure here loses nothing, since
    // the new file is complete under its final name either way.
    const auto folder = ::open (folderOf (target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0)
    {
        ::fsync (folder);
        ::close (folder);
    }
    return true;
}

bool ReplacementFile::replaceContent (const std::string& targetPath, const void* data, size_t size,
                                      const SystemCalls& calls)
{
    // Whether a step fails or all succeed, the destructor at scope end removes any temporary file
    // still left.
    ReplacementFile file (targetPath, calls);
    return file.write (data, size) && file.commit();
}

bool ReplacementFile::isTemporaryFileFor (const std::string& fileName, const std::string& targetName)
{
    // Rebuilds the same stem that the constructor uses, so a name cut short for length matches
    // too.
    const auto stem = temporaryStemFor (targetName);
    if (fileName.size() != stem.size() + uniqueLength + temporarySuffix.size()
        || fileName.compare (0, stem.size(), stem) != 0
        || fileName.compare (fileName.size() - temporarySuffix.size(), temporarySuffix.size(), temporarySuffix) != 0)
        return false;

    const auto unique = fileName.substr (stem.size(), uniqueLength);
    return unique.find_first_not_of (uniqueLetters) == std::string::npos;
}

bool ReplacementFile::isWritable()
{
    if (! error.empty())
        return false;
    // A file that was never opened, or was already closed by finishWriting, records an error here,
    // so writing after finishing fails.
    return fd >= 0 || fail ("the file is closed");
}

bool ReplacementFile::fail (const std::string& reason)
{
    // Only the first reason is kept, so getError reports the step that failed first.
    if (error.empty())
        error = "cannot write " + target + ": " + reason;
    closeAndRemove();
    return false;
}

void ReplacementFile::closeAndRemove() noexcept
{
    if (fd >= 0)
    {
        ::close (fd);
        fd = -1;
    }
    if (! temporary.empty())
        ::unlink (temporary.c_str());
    temporary.clear();
    finished = false;
}
