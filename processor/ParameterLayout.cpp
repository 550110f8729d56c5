/*
 * Describes the processor's parameters for the parameter tree. Nine float parameters come from one
 * helper, each with a linear range and a step size, and the Link bool is added last. They are
 * added in the order ParameterIds lists them.
 */
#include "processor/PluginProcessor.h"

#include "processor/ParameterIds.h"

namespace
{
// Every parameter carries its own ID as its label.
std::unique_ptr<juce::AudioParameterFloat> makeFloat (const char* id, const char* name,
                                                      float start, float end, float interval, float defaultValue)
{
    // A skew of 1.0 keeps each range linear, and every ParameterID carries version hint 0.
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, 0 }, name,
        juce::NormalisableRange<float> (start, end, interval, 1.0f),
        defaultValue,
        juce::AudioParameterFloatAttributes().withLabel (id).withCategory (juce::AudioProcessorParameter::genericParameter));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout VelmarchAudioProcessor::generateLayout()
{
    using namespace ParameterIds;

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (makeFloat (outputKnob, "Output Knob", 0.0f, 0.5f, 0.0001f, 0.4f));
    layout.add (makeFloat (driveKnob, "Drive", 0.0f, 0.5f, 0.0001f, 0.1f));
    layout.add (makeFloat (intrimKnob, "Input Adj", -12.0f, 12.0f, 0.1f, 0.0f));
    layout.add (makeFloat (outtrimKnob, "Output Adj", -12.0f, 12.0f, 0.1f, 0.0f));
    layout.add (makeFloat (drymixKnob, "Dry Mix", -100.0f, 12.0f, 0.1f, -100.0f));
    // Low Pass defaults to the top of its range and High Pass to the bottom, so both cutoffs start
    // at the edges of 20 Hz to 20 kHz.
    layout.add (makeFloat (lpKnob, "Low Pass", 2000.0f, 20000.0f, 0.1f, 20000.0f));
    layout.add (makeFloat (hpKnob, "High Pass", 20.0f, 2000.0f, 0.1f, 20.0f));
    // An interval of 1.0 over 0 to 4 leaves Model and Boost five whole steps; for Boost these
    // index the five entries of boostCompensationDb.
    layout.add (makeFloat (modelKnob, "Model", 0.0f, 4.0f, 1.0f, 0.0f));
    layout.add (makeFloat (boostKnob, "Boost", 0.0f, 4.0f, 1.0f, 0.0f));
    layout.add (std::make_unique<juce::AudioParameterBool> (
        juce::ParameterID { linkOnOfFButton, 0 }, "Link", true,
        juce::AudioParameterBoolAttributes().withLabel (linkOnOfFButton)));
    return layout;
}
