#pragma once

#include <juce_core/juce_core.h>

#include <functional>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Cases of a folder closed to the writer. Permissions do not bind root,
// which CI runs as, so there such a case runs in a child process as the
// user "nobody", in a folder that every user may pass through.
namespace AsNobody
{
// Runs `action` in a child process as the user "nobody"; returns the child's
// exit code, or -1 when the child could not become that user.
inline int run (const std::function<int()>& action)
{
    const auto* nobody = ::getpwnam ("nobody");
    if (nobody == nullptr)
        return -1;

    const auto child = ::fork();
    if (child == 0)
    {
        if (::setgid (nobody->pw_gid) != 0 || ::setuid (nobody->pw_uid) != 0)
            ::_exit (100);
        ::_exit (action());
    }

    int status = 0;
    ::waitpid (child, &status, 0);
    const auto code = WIFEXITED (status) ? WEXITSTATUS (status) : 101;
    return code == 100 ? -1 : code;
}

// A folder of its own under the system's temporary folder, removed at the
// end. Other users may pass through it.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        folder = juce::File::createTempFile ("scratch");
        folder.createDirectory();
        ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
    }

    ~ScratchFolder()
    {
        ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findDirectories))
            ::chmod (entry.getFile().getFullPathName().toRawUTF8(), 0755);
        folder.deleteRecursively();
    }

    ScratchFolder (const ScratchFolder&) = delete;
    ScratchFolder& operator= (const ScratchFolder&) = delete;

    juce::File folder;
};
} // namespace AsNobody
