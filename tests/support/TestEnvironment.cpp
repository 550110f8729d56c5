// Every test process runs with a private, temporary home folder (so the
// Documents and settings folders are never the real user's), keeps the
// editor's settings files in it too (their machine-wide place is writable
// when the tests run as root), and has the JUCE runtime initialised on the
// main thread.

#include "editor/EditorSettings.h"

#include "support/TemporaryHome.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Created during static initialisation, before any test or JUCE code asks
// where the home folder is.
const TemporaryHome temporaryHome ("zentrile-test-home");
[[maybe_unused]] const bool editorSettingsInTemporaryHome = [] {
    EditorSettings::useFolder (juce::File ((temporaryHome.path() / "EditorSettings").string()));
    return true;
}();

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
