/*
 * Reads the plug-in's parameter list once at construction and turns --set text into checked calls
 * to setParameter. An assignment is split at its first '=', and the ID is looked up in the cached
 * list. The value is then parsed strictly and compared against the parameter's range before being
 * passed on as a float. Errors in the text are usage errors; only a refusal by the plug-in is a
 * plain failure.
 */
#include "tools/host/PluginParameters.h"

#include "tools/host/HostError.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace
{
enum class ParsedNumber
{
    number,
    notANumber,
    tooLarge,
    tooSmall
};

// Accepts a plain decimal or exponent number and nothing else: no trailing
// characters, no "nan" or "inf". A number beyond what a double holds is
// still a number, only out of range.
ParsedNumber parseNumber (const std::string& text, double& value)
{
    // strtod would skip leading whitespace, so it is refused here to keep " 1" from passing.
    if (text.empty() || std::isspace ((unsigned char) text.front()))
        return ParsedNumber::notANumber;

    const char* begin = text.c_str();
    char* end = nullptr;
    // errno is cleared so that any ERANGE seen below comes from this call.
    errno = 0;
    value = std::strtod (begin, &end);
    // Any character left unconsumed, as in "1x", makes the whole text not a number.
    if (end != begin + text.size())
        return ParsedNumber::notANumber;
    if (errno == ERANGE)
        return std::abs (value) > 1.0 ? ParsedNumber::tooLarge : ParsedNumber::tooSmall;
    // "nan" and "inf" parse completely but are not finite, so they are refused here.
    return std::isfinite (value) ? ParsedNumber::number : ParsedNumber::notANumber;
}

std::string joinIdentifiers (const std::vector<PluginParameters::Parameter>& parameters)
{
    std::string joined;
    for (const auto& parameter : parameters)
        joined += (joined.empty() ? "" : ", ") + parameter.identifier;
    return joined;
}
} // namespace

// The stream's default precision of six significant digits gives "0.123457" for 0.1234567 and
// "1e-07" for 0.0000001.
std::string formatNumber (double value)
{
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

PluginParameters::PluginParameters (ZentrileAUInstance& instanceToUse) : instance (instanceToUse)
{
    const auto count = instance.getParameterCount (&instance);

    for (uint32_t index = 0; index < count; ++index)
    {
        ZentrileAUParameterInfo info {};
        // A parameter whose info cannot be read is left out, so all() may list fewer entries than
        // getParameterCount reported.
        if (instance.getParameterInfo (&instance, index, &info) != ZentrileAUStatusOk)
            continue;

        parameters.push_back ({ info.hostIdentifier, info.identifier, info.name, info.label,
                                info.minimum, info.maximum, info.defaultValue, info.step, info.flags });
    }
}

const PluginParameters::Parameter& PluginParameters::find (const std::string& identifier) const
{
    for (const auto& parameter : parameters)
        if (parameter.identifier == identifier)
            return parameter;

    throw HostError::usage ("unknown parameter ID '" + identifier + "'; valid IDs: " + joinIdentifiers (parameters));
}

void PluginParameters::assign (const std::string& assignment) const
{
    const auto equals = assignment.find ('=');
    // Text with no '=' or with an empty ID, such as "=1", is refused here; an empty value after
    // '=' goes on to the number check.
    if (equals == std::string::npos || equals == 0)
        throw HostError::usage ("--set expects ID=VALUE, got '" + assignment + "'");

    const auto& parameter = find (assignment.substr (0, equals));
    const auto text = assignment.substr (equals + 1);

    const auto range = " (range " + formatNumber (parameter.minimum) + " to " + formatNumber (parameter.maximum) + ")";

    double value = 0.0;
    switch (parseNumber (text, value))
    {
        case ParsedNumber::notANumber:
            throw HostError::usage ("value for " + parameter.identifier + " is not a number: '" + text + "'");
        case ParsedNumber::tooLarge:
            throw HostError::usage ("value for " + parameter.identifier + " is out of range: " + text
                                    + " is too large to represent" + range);
        case ParsedNumber::tooSmall:
            throw HostError::usage ("value for " + parameter.identifier + " is out of range: " + text
                                    + " is too close to zero to represent" + range);
        case ParsedNumber::number:
            break;
    }

    // The check uses the double before it is narrowed to float, with both bounds inclusive: for a
    // range of 0 to 1, "1" is accepted and "1.0001" refused.
    if (value < parameter.minimum || value > parameter.maximum)
        throw HostError::usage ("value for " + parameter.identifier + " is out of range: " + text + range);

    if (instance.setParameter (&instance, parameter.hostIdentifier, (float) value) != ZentrileAUStatusOk)
        throw HostError::failure ("the plug-in refused the value for " + parameter.identifier);
}
