#pragma once

#include <map>
#include <string>
#include <vector>

// The host's arguments: one command, its positional arguments and its
// options, each "--name value" or "--name=value". Only known options are
// accepted, and only where the command takes them.
class CommandLine
{
public:
    // Throws HostError on an unknown option or a missing value.
    CommandLine (int argc, const char* const* argv);

    const std::string& getCommand() const noexcept { return command; }
    const std::vector<std::string>& getPositional() const noexcept { return positional; }

    bool hasOption (const std::string& name) const;
    // The last value given for `name`, or `fallback` when it was not given.
    std::string getValue (const std::string& name, const std::string& fallback = {}) const;
    // Every value given for a repeatable option, in order.
    std::vector<std::string> getValues (const std::string& name) const;

    // Throws HostError when an option was given that `allowed` lacks.
    void requireOnly (const std::vector<std::string>& allowed) const;

private:
    std::string command;
    std::vector<std::string> positional;
    std::multimap<std::string, std::string> options;
    std::vector<std::string> optionOrder;
};
