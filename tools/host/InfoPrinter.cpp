/*
 * Prints a plain-text summary of a plug-in instance: a description line, one row per bus, then a
 * table of the parameters read through PluginParameters. Columns are padded with setw under
 * std::left, which stays in force for the later rows.
 */
#include "tools/host/InfoPrinter.h"

#include "tools/host/PluginParameters.h"

#include <iomanip>
#include <string>

namespace
{
// Most significant byte first, so 0x41424344 prints as "ABCD".
std::string fourCharacterCode (uint32_t code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text += (char) ((code >> shift) & 0xffu);
    return text;
}

std::string channelSetName (uint32_t channels)
{
    switch (channels)
    {
        case 0: return "none";
        case 1: return "mono";
        case 2: return "stereo";
        default: return std::to_string (channels) + " channels";
    }
}

void printBus (ZentrileAUInstance& instance, bool isInput, std::ostream& out)
{
    ZentrileAUBusInfo bus {};
    out << "  " << std::left << std::setw (8) << (isInput ? "input" : "output");

    // Bus index 1 is asked for the input and 0 for the output; any status other than Ok prints
    // "none".
    if (instance.getBusInfo (&instance, isInput ? 1 : 0, &bus) != ZentrileAUStatusOk)
    {
        out << "none\n";
        return;
    }

    out << std::setw (10) << ('"' + std::string (bus.name) + '"') << channelSetName (bus.numChannels);
    // A zero minChannels leaves out the accepted-layouts note. With min 1 and max 2 the note reads
    // "accepts mono or stereo"; when min and max are equal, only one name is given.
    if (bus.minChannels != 0)
        out << " (accepts " << channelSetName (bus.minChannels)
            << (bus.maxChannels != bus.minChannels ? " or " + channelSetName (bus.maxChannels) : std::string())
            << ", the same on input and output)";
    out << '\n';
}

std::string rangeText (const PluginParameters::Parameter& parameter)
{
    // The boolean flag takes precedence over the numeric range.
    if ((parameter.flags & ZentrileAUParameterIsBoolean) != 0)
        return "off/on (0 or 1)";

    auto text = formatNumber (parameter.minimum) + " to " + formatNumber (parameter.maximum);
    // A step of zero or less means the range is continuous, so no step is printed.
    if (parameter.step > 0.0f)
        text += ", step " + formatNumber (parameter.step);
    return text;
}
} // namespace

void printPluginInfo (ZentrileAUInstance& instance, std::ostream& out)
{
    ZentrileAUDescription description {};
    instance.getDescription (&instance, &description);

    out << description.name << " by " << description.manufacturer << ", version " << description.version
        << " (manufacturer code " << fourCharacterCode (description.manufacturerCode)
        << ", subtype " << fourCharacterCode (description.subtypeCode) << ")\n";

    out << "Buses:\n";
    printBus (instance, true, out);
    printBus (instance, false, out);

    const PluginParameters parameters (instance);
    out << "Parameters (" << parameters.all().size() << "):\n";
    out << "  " << std::left << std::setw (12) << "host id" << std::setw (17) << "ID" << std::setw (13) << "name"
        << std::setw (27) << "range" << std::setw (9) << "default"
        << "label\n";

    for (const auto& parameter : parameters.all())
    {
        out << "  " << std::left << std::setw (12) << parameter.hostIdentifier << std::setw (17) << parameter.identifier
            << std::setw (13) << parameter.name << std::setw (27) << rangeText (parameter) << std::setw (9)
            << formatNumber (parameter.defaultValue) << parameter.label << '\n';
    }
}
