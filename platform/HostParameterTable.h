#pragma once

#include "platform/ZentrileAU.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <string>
#include <vector>

// The processor's parameters as a host addresses them: in the processor's
// order, each with a 32-bit host identifier derived from its string ID, and
// with values in the parameter's own units rather than normalised.
class HostParameterTable
{
public:
    explicit HostParameterTable (juce::AudioProcessor& processor);

    // h = 31 * h + code point over the ID's characters, starting from 0, in
    // 32 bits, with the top bit cleared: the same number on every platform
    // and in every version, so saved automation keeps finding its parameter.
    static uint32_t hostIdentifierFor (const juce::String& parameterId) noexcept;

    size_t size() const noexcept { return entries.size(); }
    bool getInfo (size_t index, ZentrileAUParameterInfo& info) const noexcept;

    // Both are safe on any thread: the table never changes after construction.
    ZentrileAUStatus setValue (uint32_t hostIdentifier, float value) const noexcept;
    ZentrileAUStatus getValue (uint32_t hostIdentifier, float& value) const noexcept;

private:
    struct Entry
    {
        juce::AudioProcessorParameter* parameter = nullptr;
        juce::AudioParameterFloat* floatParameter = nullptr;
        juce::NormalisableRange<float> range;
        uint32_t hostIdentifier = 0;
        std::string identifier, name, label;
        float defaultValue = 0.0f;
        uint32_t flags = 0;
    };

    const Entry* find (uint32_t hostIdentifier) const noexcept;

    std::vector<Entry> entries;
};
