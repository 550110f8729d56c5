#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <string>
#include <vector>

// Runs a program to completion with its output captured, for the tests of
// the command-line tools. The child inherits the test's environment, so its
// home folder is the test's private one.
struct CommandResult
{
    int exitCode = -1;
    std::string out, err;

    // The lines of stderr that the tool wrote as errors.
    std::vector<std::string> errorLines() const;
};

// A program still running after `limit` is killed; its exit code is then
// 128 + SIGKILL and its stderr ends with a line saying so.
CommandResult runCommand (const std::vector<std::string>& arguments,
                          std::chrono::seconds limit = std::chrono::seconds (120));

// A fresh folder, removed with its contents.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    std::string path (const juce::String& name) const { return file (name).getFullPathName().toStdString(); }
    juce::StringArray fileNames() const;

private:
    juce::File folder;
};
