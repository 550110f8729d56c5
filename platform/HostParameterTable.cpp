/*
 * Builds, once, a table of host-facing entries from the processor's parameter list and answers
 * lookups from it. Each entry caches the parameter, its float subtype if it has one, its range, a
 * hash of its string ID used as the host identifier, its names and its plain default. setValue and
 * getValue convert between plain units and the parameter's normalised value through the cached
 * range, and find locates an entry by a linear search on the host identifier.
 */
#include "platform/HostParameterTable.h"

#include <cmath>

namespace
{
juce::String parameterIdOf (juce::AudioProcessorParameter& parameter, int index)
{
    // A parameter without a string ID uses its index as text, and that text is hashed like an ID.
    if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (&parameter))
        return withId->paramID;
    return juce::String (index);
}

juce::NormalisableRange<float> rangeOf (juce::AudioProcessorParameter& parameter)
{
    if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (&parameter))
        return ranged->getNormalisableRange();
    // A default range, 0 to 1, so plain and normalised values coincide.
    return {};
}

// The default in the parameter's own units. A float parameter that still
// holds its default gives it exactly; converting the normalised default back
// can land a rounding step away from the number the parameter was made with.
float plainDefaultOf (const juce::AudioProcessorParameter& parameter, const juce::NormalisableRange<float>& range,
                      const juce::AudioParameterFloat* floatParameter)
{
    // Exact float equality: any movement from the default falls back to converting the normalised
    // default.
    if (floatParameter != nullptr && parameter.getValue() == parameter.getDefaultValue())
        return floatParameter->get();
    return range.snapToLegalValue (range.convertFrom0to1 (parameter.getDefaultValue()));
}

uint32_t flagsOf (const juce::AudioProcessorParameter& parameter)
{
    uint32_t flags = 0;
    if (parameter.isBoolean())
        flags |= ZentrileAUParameterIsBoolean;
    if (parameter.isDiscrete())
        flags |= ZentrileAUParameterIsDiscrete;
    if (parameter.isAutomatable())
        flags |= ZentrileAUParameterIsAutomatable;
    return flags;
}
} // namespace

HostParameterTable::HostParameterTable (juce::AudioProcessor& processor)
{
    const auto& parameters = processor.getParameters();
    entries.reserve ((size_t) parameters.size());

    for (int index = 0; index < parameters.size(); ++index)
    {
        auto& parameter = *parameters.getUnchecked (index);
        const auto id = parameterIdOf (parameter, index);

        Entry entry;
        entry.parameter = &parameter;
        entry.floatParameter = dynamic_cast<juce::AudioParameterFloat*> (&parameter);
        entry.range = rangeOf (parameter);
        entry.hostIdentifier = hostIdentifierFor (id);
        entry.identifier = id.toStdString();
        // Names are cut to at most 1024 characters.
        entry.name = parameter.getName (1024).toStdString();
        entry.label = parameter.getLabel().toStdString();
        entry.defaultValue = plainDefaultOf (parameter, entry.range, entry.floatParameter);
        entry.flags = flagsOf (parameter);

        // Two IDs with one host identifier would make one of them unreachable.
        jassert (find (entry.hostIdentifier) == nullptr);
        entries.push_back (std::move (entry));
    }
}

uint32_t HostParameterTable::hostIdentifierFor (const juce::String& parameterId) noexcept
{
    uint32_t hash = 0;
    // Unsigned arithmetic wraps modulo 2^32. Example: "ab" gives 97, then 31 * 97 + 98 = 3105.
    for (auto text = parameterId.getCharPointer(); ! text.isEmpty();)
        hash = 31u * hash + (uint32_t) text.getAndAdvance();
    // Clearing the top bit keeps the identifier within the non-negative range of a signed 32-bit
    // integer.
    return hash & 0x7fffffffu;
}

bool HostParameterTable::getInfo (size_t index, ZentrileAUParameterInfo& info) const noexcept
{
    // An index past the end is refused rather than read.
    if (index >= entries.size())
        return false;

    const auto& entry = entries[index];
    info.hostIdentifier = entry.hostIdentifier;
    info.identifier = entry.identifier.c_str();
    info.name = entry.name.c_str();
    info.label = entry.label.c_str();
    info.minimum = entry.range.start;
    info.maximum = entry.range.end;
    info.defaultValue = entry.defaultValue;
    info.step = entry.range.interval;
    info.flags = entry.flags;
    return true;
}

ZentrileAUStatus HostParameterTable::setValue (uint32_t hostIdentifier, float value) const noexcept
{
    const auto* entry = find (hostIdentifier);
    if (entry == nullptr)
        return ZentrileAUStatusUnknownParameter;
    // NaN and infinities are refused before the parameter is touched.
    if (! std::isfinite (value))
        return ZentrileAUStatusInvalidArgument;

    // Clamped to the range, then snapped to its interval. Example: range 0 to 10 with interval 0.5
    // turns 12.3 into 10 and 3.3 into 3.5.
    const auto legal = entry->range.snapToLegalValue (juce::jlimit (entry->range.start, entry->range.end, value));
    // Sets the parameter through its normalised value and notifies its listeners.
    entry->parameter->setValueNotifyingHost (entry->range.convertTo0to1 (legal));
    return ZentrileAUStatusOk;
}

ZentrileAUStatus HostParameterTable::getValue (uint32_t hostIdentifier, float& value) const noexcept
{
    const auto* entry = find (hostIdentifier);
    if (entry == nullptr)
        return ZentrileAUStatusUnknownParameter;

    // A float parameter holds its plain value exactly; converting its
    // normalised value back could be a rounding step off.
    value = entry->floatParameter != nullptr
                ? entry->floatParameter->get()
                : entry->range.snapToLegalValue (entry->range.convertFrom0to1 (entry->parameter->getValue()));
    return ZentrileAUStatusOk;
}

// Returns the first match; duplicate identifiers are caught only by the debug assertion in the
// constructor.
const HostParameterTable::Entry* HostParameterTable::find (uint32_t hostIdentifier) const noexcept
{
    for (const auto& entry : entries)
        if (entry.hostIdentifier == hostIdentifier)
            return &entry;
    return nullptr;
}
