#pragma once

#include "platform/ZentrileAU.h"

#include <string>
#include <vector>

// The plug-in's parameters as the host lists them, found by string ID, and
// the "ID=VALUE" assignments of the --set option.
class PluginParameters
{
public:
    struct Parameter
    {
        uint32_t hostIdentifier;
        std::string identifier, name, label;
        float minimum, maximum, defaultValue, step;
        uint32_t flags;
    };

    explicit PluginParameters (ZentrileAUInstance& instance);

    const std::vector<Parameter>& all() const noexcept { return parameters; }

    // Throws HostError naming the valid IDs when `identifier` is unknown.
    const Parameter& find (const std::string& identifier) const;

    // Parses "ID=VALUE" and sets the parameter; throws HostError when the
    // text is malformed, the ID unknown or the value not a number in range.
    void assign (const std::string& assignment) const;

private:
    ZentrileAUInstance& instance;
    std::vector<Parameter> parameters;
};

// The shortest decimal text that reads back as `value` with six significant
// digits, as the host prints ranges and values.
std::string formatNumber (double value);
