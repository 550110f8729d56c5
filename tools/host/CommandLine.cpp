/*
 * Splits the host's argv into a command, its positional arguments and its options, after refusing
 * any argument that is not strict UTF-8. Options are checked against a fixed table that says
 * whether each one takes a value. Values are stored in a multimap under the option name, and the
 * order in which options were given is kept separately so that requireOnly can report the first
 * one a command does not take.
 */
#include "tools/host/CommandLine.h"

#include "tools/host/HostError.h"

#include <algorithm>
#include <cstdint>

namespace
{
struct KnownOption
{
    const char* name;
    bool takesValue;
};

// Each option the host knows and whether it needs a value; any other argument starting with '-',
// apart from "-", "--" and "-h", is rejected.
constexpr KnownOption knownOptions[] {
    { "--library", true },
    { "--set", true },
    { "--state", true },
    { "--save-state", true },
    { "--block-size", true },
    { "--float", false },
    { "--help", false },
};

// File names reach the files through juce::File, which takes them as UTF-8
// text: bytes that are not UTF-8 would be dropped or changed on the way, so
// that another file than the one named would be read or written. Such an
// argument is refused instead.
// Strict UTF-8: no stray continuation bytes, no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool isUtf8 (const std::string& text)
{
    for (std::size_t i = 0; i < text.size();)
    {
        const auto lead = (unsigned char) text[i];
        std::size_t length = 0;
        std::uint32_t codePoint = 0;
        // The lead byte fixes the sequence length and its payload bits. Leads 0xc0 and 0xc1 are
        // refused because they could only start overlong two-byte forms, and leads above 0xf4
        // because they would go past U+10FFFF.
        if (lead < 0x80)
            length = 1, codePoint = lead;
        else if (lead >= 0xc2 && lead <= 0xdf)
            length = 2, codePoint = lead & 0x1fu;
        else if (lead >= 0xe0 && lead <= 0xef)
            length = 3, codePoint = lead & 0x0fu;
        else if (lead >= 0xf0 && lead <= 0xf4)
            length = 4, codePoint = lead & 0x07u;
        else
            return false;

        // A sequence cut off by the end of the text is refused.
        if (text.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k)
        {
            const auto next = (unsigned char) text[i + k];
            if ((next & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3fu);
        }

        // The smallest code point each length may encode, indexed by length. The bytes 0xe0 0x80
        // 0x80 decode to 0, which is below 0x800, so that overlong form is refused; 0xc3 0xa9
        // decodes to 0xe9 and passes.
        const std::uint32_t smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (codePoint < smallest[length] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;
        i += length;
    }
    return true;
}

// The argument with every byte outside printable ASCII written as \xNN.
std::string escaped (const std::string& text)
{
    std::string result;
    for (const auto c : text)
    {
        const auto byte = (unsigned char) c;
        if (byte >= 0x20 && byte < 0x7f)
        {
            result += c;
            continue;
        }
        // A byte of 0xff, for example, becomes \xff.
        const char hex[] = "0123456789abcdef";
        result += "\\x";
        result += hex[byte >> 4];
        result += hex[byte & 0xf];
    }
    return result;
}

const KnownOption* findOption (const std::string& name)
{
    for (const auto& option : knownOptions)
        if (name == option.name)
            return &option;
    return nullptr;
}
} // namespace

CommandLine::CommandLine (int argc, const char* const* argv)
{
    // All arguments are checked before any is parsed, so an encoding error is reported ahead of
    // any other problem on the line.
    for (int index = 1; index < argc; ++index)
        if (const std::string argument = argv[index]; ! isUtf8 (argument))
            throw HostError::usage ("argument is not valid UTF-8: '" + escaped (argument)
                                    + "' (file names must be UTF-8; rename the file)");

    bool onlyPositionalFollow = false;

    for (int index = 1; index < argc; ++index)
    {
        const std::string argument = argv[index];

        // A lone "-" and anything not starting with '-' are positional; the first of them is the
        // command, and the rest are its arguments.
        if (onlyPositionalFollow || argument.size() < 2 || argument[0] != '-')
        {
            if (command.empty())
                command = argument;
            else
                positional.push_back (argument);
            continue;
        }

        if (argument == "--")
        {
            onlyPositionalFollow = true;
            continue;
        }

        if (argument == "-h")
        {
            options.emplace ("--help", "");
            optionOrder.push_back ("--help");
            continue;
        }

        // Only the first '=' splits, so "--set=a=b" gives the name "--set" and the value "a=b".
        const auto equals = argument.find ('=');
        const auto name = argument.substr (0, equals);
        const auto* known = findOption (name);

        if (known == nullptr)
            throw HostError::usage ("unknown option " + name + " (see zentrile-host --help)");

        std::string value;
        if (known->takesValue)
        {
            // Without '=', the next argument is taken as the value whatever it looks like, so
            // "--state --float" reads "--float" as the state path.
            if (equals != std::string::npos)
                value = argument.substr (equals + 1);
            else if (index + 1 < argc)
                value = argv[++index];
            else
                throw HostError::usage ("option " + name + " needs a value");
        }
        else if (equals != std::string::npos)
        {
            throw HostError::usage ("option " + name + " takes no value");
        }

        // A multimap keeps equal keys in insertion order, which getValues relies on for repeated
        // --set options.
        options.emplace (name, value);
        optionOrder.push_back (name);
    }
}

bool CommandLine::hasOption (const std::string& name) const
{
    return options.count (name) > 0;
}

std::string CommandLine::getValue (const std::string& name, const std::string& fallback) const
{
    const auto values = getValues (name);
    // The last occurrence wins: "--block-size 256 --block-size 1024" gives "1024".
    return values.empty() ? fallback : values.back();
}

std::vector<std::string> CommandLine::getValues (const std::string& name) const
{
    std::vector<std::string> values;
    const auto range = options.equal_range (name);
    for (auto it = range.first; it != range.second; ++it)
        values.push_back (it->second);
    return values;
}

void CommandLine::requireOnly (const std::vector<std::string>& allowed) const
{
    // Walking optionOrder rather than the map reports the first offending option in the order it
    // was typed.
    for (const auto& name : optionOrder)
        if (std::find (allowed.begin(), allowed.end(), name) == allowed.end())
            throw HostError::usage ("option " + name + " does not apply to '" + command + "'");
}
