#pragma once

#include <array>
#include <cstdint>
#include <string>

// What a host must see of the plug-in's parameters, written out here rather
// than taken from the plug-in's code.
namespace ExpectedParameters
{
// The string IDs in the plug-in's order of creation.
inline const std::array<std::string, 10> ids { "outputKnob", "driveKnob", "intrimKnob", "outtrimKnob",
                                               "drymixKnob", "lpKnob", "hpKnob", "modelKnob",
                                               "boostKnob", "linkOnOfFButton" };

// h = 31 * h + code point from h = 0, kept to 32 bits, top bit cleared;
// computed in 64 bits and reduced at every step, independently of the
// library's own 32-bit arithmetic.
inline uint32_t hostIdentifier (const std::u32string& id)
{
    uint64_t hash = 0;
    for (const auto codePoint : id)
        hash = (hash * 31u + (uint64_t) codePoint) % (uint64_t { 1 } << 32);
    return (uint32_t) (hash % (uint64_t { 1 } << 31));
}

inline uint32_t hostIdentifier (const std::string& asciiId)
{
    return hostIdentifier (std::u32string (asciiId.begin(), asciiId.end()));
}
} // namespace ExpectedParameters
