#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

// A new, empty home folder under the system's temporary folder, with a
// Documents folder in it, made the process's HOME (and the XDG variables
// that would point elsewhere removed) for as long as the object lives; the
// folder and all in it are removed again by the destructor. Make it before
// anything asks where the home folder is.
class TemporaryHome
{
public:
    explicit TemporaryHome (const std::string& namePrefix)
    {
        auto pattern = (std::filesystem::temp_directory_path() / (namePrefix + "-XXXXXX")).string();
        if (::mkdtemp (pattern.data()) == nullptr)
            std::abort();

        folder = pattern;
        std::filesystem::create_directories (folder / "Documents");
        ::setenv ("HOME", folder.c_str(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
        ::unsetenv ("XDG_DOCUMENTS_DIR");
    }

    ~TemporaryHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    }

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

    const std::filesystem::path& path() const noexcept { return folder; }

private:
    std::filesystem::path folder;
};
