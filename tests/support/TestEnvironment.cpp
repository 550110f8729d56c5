// Every test process runs with a private, temporary home folder (so the
// Documents and settings folders are never the real user's), keeps the
// editor's settings files in it too (their machine-wide place is writable
// when the tests run as root), and has the JUCE runtime initialised on the
// main thread.

#include "editor/EditorSettings.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{
class TemporaryHome
{
public:
    TemporaryHome()
    {
        auto pattern = (std::filesystem::temp_directory_path() / "zentrile-test-home-XXXXXX").string();
        if (::mkdtemp (pattern.data()) == nullptr)
            std::abort();

        path = pattern;
        std::filesystem::create_directories (path / "Documents");
        ::setenv ("HOME", path.c_str(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
        ::unsetenv ("XDG_DOCUMENTS_DIR");
        EditorSettings::useFolder (juce::File ((path / "EditorSettings").string()));
    }

    ~TemporaryHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all (path, ignored);
    }

private:
    std::filesystem::path path;
};

// Created during static initialisation, before any test or JUCE code asks
// where the home folder is.
const TemporaryHome temporaryHome;

class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { initialiser.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};

[[maybe_unused]] auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new JuceEnvironment);
} // namespace
