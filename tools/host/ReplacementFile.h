#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <sys/types.h>

// A new file written under a temporary name beside its target and renamed
// onto it only when every byte has reached the disk, so that the target is
// either the old file, untouched, or the complete new one. Every step is
// checked: a failed write, flush, close or rename throws HostError, and the
// temporary file is removed whenever the target is not replaced.
//
// The temporary file is named ".zentrile-host-<target name>-XXXXXX.tmp", so
// one left behind by a killed process is recognisable as this tool's.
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

    // Creates the temporary file; throws HostError when the target's folder
    // is missing or not writable.
    explicit ReplacementFile (const juce::File& target, const SystemCalls& calls = SystemCalls::posix());
    ~ReplacementFile();

    ReplacementFile (const ReplacementFile&) = delete;
    ReplacementFile& operator= (const ReplacementFile&) = delete;

    // Writes at the current position. On failure returns false and remembers
    // the error, which finishWriting() then reports.
    bool write (const void* data, size_t size);
    bool setPosition (int64_t position);
    int64_t getPosition() const noexcept { return position; }

    // Throws HostError for a write that returned false.
    [[noreturn]] void throwWriteError();

    // Flushes the data to the disk and closes the file; throws HostError
    // when any write so far failed or the flush or close fails.
    void finishWriting();
    // Renames the finished file onto the target; throws HostError on failure.
    void replaceTarget();
    void commit()
    {
        finishWriting();
        replaceTarget();
    }

    const juce::File& getTarget() const noexcept { return target; }
    const juce::File& getTemporaryFile() const noexcept { return temporary; }

    // An output stream onto this file, for writers that want to own a
    // stream; deleting the stream leaves the file open.
    std::unique_ptr<juce::OutputStream> createStream();

    static constexpr const char* temporaryPrefix = ".zentrile-host-";
    static constexpr const char* temporarySuffix = ".tmp";

private:
    [[noreturn]] void fail (const std::string& what);
    void closeAndRemove() noexcept;

    const SystemCalls& calls;
    juce::File target, temporary;
    int fd = -1;
    int64_t position = 0;
    std::string firstError;
    bool finished = false, replaced = false;
};
