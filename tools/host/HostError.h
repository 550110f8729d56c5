#pragma once

#include <stdexcept>
#include <string>

// A failure the host reports as one line on stderr before it exits. Usage
// errors (bad options or values) exit with 2, everything else with 1.
class HostError : public std::runtime_error
{
public:
    enum class Kind
    {
        usage,
        failure
    };

    HostError (Kind kindToUse, const std::string& message)
        : std::runtime_error (message), kind (kindToUse) {}

    static HostError usage (const std::string& message) { return { Kind::usage, message }; }
    static HostError failure (const std::string& message) { return { Kind::failure, message }; }

    int exitCode() const noexcept { return kind == Kind::usage ? 2 : 1; }

private:
    Kind kind;
};
