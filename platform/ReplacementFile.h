#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

// A file's new content, written under a temporary name beside the file and
// renamed onto it only when every byte has reached the disk, so that the
// file is either the old one, untouched, or the complete new one. Every
// step is checked: each write, the flush to the disk, the close and the
// rename. Whenever the target is not replaced the temporary file is removed.
//
// Nothing is thrown: each step returns whether it succeeded, and
// getError() says what failed. After the first failure every later step
// fails too, so a caller may check only the last one.
//
// The temporary file is named ".zentrile-<target name>-XXXXXX.tmp" (the
// target's name cut short where the whole would exceed the 255 bytes a name
// may take), so one left behind by a process that ended while writing is
// recognisable, and a listing of the target's kind of file never shows it.
class ReplacementFile
{
public:
    // The system calls it makes, replaceable so that tests can make any of
    // them fail. Each behaves like its POSIX namesake.
    struct SystemCalls
    {
        ssize_t (*write) (int fd, const void* data, size_t size);
        int (*fsync) (int fd);
        int (*close) (int fd);
        int (*rename) (const char* from, const char* to);

        static const SystemCalls& posix() noexcept;
    };

    // Creates the temporary file beside `targetPath`. It fails (isOpen() is
    // false) when the target's folder is missing or not writable, or the
    // target is a folder.
    explicit ReplacementFile (const std::string& targetPath, const SystemCalls& calls = SystemCalls::posix());
    ~ReplacementFile();

    ReplacementFile (const ReplacementFile&) = delete;
    ReplacementFile& operator= (const ReplacementFile&) = delete;

    bool isOpen() const noexcept { return fd >= 0; }

    // Writes at the current position; a short write is continued.
    bool write (const void* data, size_t size);
    bool setPosition (int64_t position);
    int64_t getPosition() const noexcept { return position; }

    // Flushes the data to the disk and closes the file.
    bool finishWriting();
    // Renames the finished file onto the target.
    bool replaceTarget();
    bool commit() { return finishWriting() && replaceTarget(); }

    // The first failure, as one line naming the target; empty while every
    // step succeeded.
    const std::string& getError() const noexcept { return error; }

    const std::string& getTargetPath() const noexcept { return target; }
    // Empty once the file is removed or has replaced the target.
    const std::string& getTemporaryPath() const noexcept { return temporary; }

    // Makes `size` bytes at `data` the whole content of `targetPath`; true
    // when the target now holds exactly them.
    static bool replaceContent (const std::string& targetPath, const void* data, size_t size,
                                const SystemCalls& calls = SystemCalls::posix());

    // Whether `fileName` is the name of a temporary file that a replacement
    // of a file named `targetName` creates.
    static bool isTemporaryFileFor (const std::string& fileName, const std::string& targetName);

private:
    // Whether the file is open and nothing has failed; a closed file counts
    // as a failure.
    bool isWritable();
    bool fail (const std::string& reason);
    void closeAndRemove() noexcept;

    const SystemCalls& calls;
    std::string target, temporary, error;
    int fd = -1;
    int64_t position = 0;
    bool finished = false;
};
