#include "processor/PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "processor/ModelFileStore.h"
#include "processor/ParameterIds.h"
#include "processor/StateBlobValidator.h"

#include <cmath>

namespace
{
const juce::Identifier stateType { "Zentrile" };

// A stored value that is not a finite number (NaN or an infinity, written as
// a number or as text) would pass the parameters' clamp and reach the audio.
// It is replaced by the parameter's default.
void replaceNonFiniteValues (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters)
{
    static const juce::Identifier id { "id" }, value { "value" };
    for (auto child : tree)
    {
        if (! child.hasProperty (value) || std::isfinite ((double) child[value]))
            continue;
        if (const auto* parameter = parameters.getParameter (child[id].toString()))
            child.setProperty (value, (double) parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
    }
}
} // namespace

VelmarchAudioProcessor::VelmarchAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    // The cutoff filters get their real coefficients in prepareToPlay and in
    // every block; these only give them a first order.
    for (auto& filter : highPassFilters)
        filter.coefficients = juce::dsp::IIR::Coefficients<float>::makeFirstOrderHighPass (44100.0, 20.0f);
    for (auto& filter : lowPassFilters)
        filter.coefficients = juce::dsp::IIR::Coefficients<float>::makeFirstOrderLowPass (44100.0, 15000.0f);

    suspendProcessing (true);
    modelFiles = ModelFileStore::acquire();
    suspendProcessing (false);

    // Reads every Boost position's model while the host sets up, so that
    // prepareToPlay and any switch find it ready.
    modelLoader.start();

    valueTreeState = std::make_unique<juce::AudioProcessorValueTreeState> (*this, nullptr, stateType, generateLayout());

    const auto presetFolder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                                  .getChildFile ("Brindlewick/Presets/Zentrile/");
    presetManager = std::make_unique<ProcessorPresetManager> (*this, *valueTreeState, presetFolder, ".fwp");

    parameters.outtrim = valueTreeState->getRawParameterValue (ParameterIds::outtrimKnob);
    parameters.intrim = valueTreeState->getRawParameterValue (ParameterIds::intrimKnob);
    parameters.drymix = valueTreeState->getRawParameterValue (ParameterIds::drymixKnob);
    parameters.drive = valueTreeState->getRawParameterValue (ParameterIds::driveKnob);
    parameters.output = valueTreeState->getRawParameterValue (ParameterIds::outputKnob);
    parameters.lowPass = valueTreeState->getRawParameterValue (ParameterIds::lpKnob);
    parameters.highPass = valueTreeState->getRawParameterValue (ParameterIds::hpKnob);
    parameters.boost = valueTreeState->getRawParameterValue (ParameterIds::boostKnob);
}

VelmarchAudioProcessor::~VelmarchAudioProcessor()
{
    // No read may be in flight once the model files are released.
    modelLoader.stop();
    ModelFileStore::release (modelFiles);

    // The parameter tree's timer runs on the message thread. A host that
    // destroys the processor on another thread would otherwise free the tree
    // while that timer may be running on it; with the message thread locked
    // out, no callback is running or can start until the tree and the preset
    // store (which refers to it) are gone.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr && ! juce::MessageManager::existsAndIsCurrentThread())
    {
        const juce::MessageManagerLock messageThreadLock;
        presetManager.reset();
        valueTreeState.reset();
    }
}

const juce::String VelmarchAudioProcessor::getName() const { return "Zentrile"; }

double VelmarchAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool VelmarchAudioProcessor::acceptsMidi() const { return false; }
bool VelmarchAudioProcessor::producesMidi() const { return false; }
bool VelmarchAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* VelmarchAudioProcessor::createEditor()
{
    return new VelmarchAudioProcessorEditor (*this);
}

bool VelmarchAudioProcessor::hasEditor() const { return true; }

int VelmarchAudioProcessor::getNumPrograms() { return 1; }
int VelmarchAudioProcessor::getCurrentProgram() { return 0; }
void VelmarchAudioProcessor::setCurrentProgram (int) {}
const juce::String VelmarchAudioProcessor::getProgramName (int) { return {}; }
void VelmarchAudioProcessor::changeProgramName (int, const juce::String&) {}

bool VelmarchAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == out;
}

void VelmarchAudioProcessor::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) {}

void VelmarchAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The tree catches up with the parameters only on the parameter tree's
    // timer; copyState brings it up to date first, so a save right after a
    // change (automation, a host setting values and saving at once) holds
    // the new values.
    juce::MemoryOutputStream stream (destData, false);
    valueTreeState->copyState().writeToStream (stream);
}

void VelmarchAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0 || ! StateBlobValidator::isSafeToRead (data, (size_t) sizeInBytes))
        return;

    juce::MemoryInputStream stream (data, (size_t) sizeInBytes, false);
    auto tree = juce::ValueTree::readFromStream (stream);
    if (! tree.isValid())
        return;

    replaceNonFiniteValues (tree, *valueTreeState);
    valueTreeState->state = tree;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VelmarchAudioProcessor();
}
