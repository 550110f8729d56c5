#pragma once

#include <juce_core/juce_core.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#if defined(__linux__)
#include <sys/mount.h>
#endif

// A tmpfs of 256 KB mounted over a folder for as long as the object lives,
// for the cases of a full disk. Mounting needs root on Linux: elsewhere
// `mounted` is false and `problem` says why, for the test to skip with.
class SmallDisk
{
public:
    explicit SmallDisk (const juce::File& mountPoint) : folder (mountPoint)
    {
        folder.createDirectory();
#if defined(__linux__)
        if (::geteuid() != 0)
        {
            problem = "not running as root, so no small filesystem can be mounted for the disk-full case";
            return;
        }

        if (::mount ("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0755") != 0)
            problem = "cannot mount a tmpfs for the disk-full case: " + juce::String (std::strerror (errno));
        else
            mounted = true;
#else
        problem = "a small filesystem for the disk-full case is mounted on Linux only";
#endif
    }

    ~SmallDisk()
    {
#if defined(__linux__)
        if (mounted)
            ::umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);
#endif
    }

    SmallDisk (const SmallDisk&) = delete;
    SmallDisk& operator= (const SmallDisk&) = delete;

    // Fills the disk to the last byte with one file, "filler"; false when
    // that file cannot be made.
    bool fill() const
    {
        const auto fd = ::open (folder.getChildFile ("filler").getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;

        const std::vector<char> page (4096, 'f');
        while (::write (fd, page.data(), page.size()) > 0)
        {
        }
        while (::write (fd, page.data(), 1) > 0)
        {
        }
        ::close (fd);
        return true;
    }

    juce::File folder;
    juce::String problem;
    bool mounted = false;
};
