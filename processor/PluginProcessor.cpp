#include "processor/PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "processor/MessageThreadPause.h"
#include "processor/ModelFileStore.h"
#include "processor/ParameterIds.h"
#include "processor/StateBlobReader.h"

#include <cmath>

namespace
{
const juce::Identifier stateType { "Zentrile" };

// How long a destruction on another thread waits for the message thread.
constexpr int messageThreadWaitMs = 1000;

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
    sharedState = std::make_unique<SharedStateTree> (*valueTreeState);
    presetManager = std::make_unique<ProcessorPresetManager> (*this, *valueTreeState, *sharedState, presetFolder, ".fwp");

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

    // The parameter tree's timer and the shared state's hand-over run on the
    // message thread. A host that destroys the processor on another thread
    // would otherwise free them while one of their callbacks may be running,
    // so the message thread is paused until they are gone. A host may also
    // wait for that other thread on the message thread (joining it); the
    // pause then gives up after a while, and since the message thread is
    // blocked, no callback runs meanwhile. The timer is stopped first (the
    // parameter tree derives from it privately), so that a message thread
    // that only comes back after the pause has given up starts none either.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr && ! juce::MessageManager::existsAndIsCurrentThread())
    {
        sharedState->cancelPendingChanges();
        ((juce::Timer&) *valueTreeState).stopTimer();

        const MessageThreadPause pause (messageThreadWaitMs);
        presetManager.reset();
        sharedState.reset();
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
// The single program carries the default preset's name, so that hosts and
// format validators list a named program; every index gets the same answer.
const juce::String VelmarchAudioProcessor::getProgramName (int) { return "Default"; }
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
    // timer; the copy brings it up to date first, so a save right after a
    // change (automation, a host setting values and saving at once) holds
    // the new values. Hosts save on any thread: the copy is taken under the
    // state's locks.
    juce::MemoryOutputStream stream (destData, false);
    sharedState->copy().writeToStream (stream);
}

void VelmarchAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    auto tree = StateBlobReader::read (data, (size_t) sizeInBytes);
    if (! tree.isValid())
        return;

    replaceNonFiniteValues (tree, *valueTreeState);
    sharedState->replace (tree);
    makeParametersExact();
}

void VelmarchAudioProcessor::makeParametersExact()
{
    // The parameter tree sets a parameter from the state only when the
    // state's value differs from the parameter's value in its own units. A
    // host may have given a parameter a value between its steps, such as 0.96
    // for the bool, which counts as on: restoring "on" would leave 0.96 in
    // place. Each parameter is set to exactly the value its units hold.
    for (auto* parameter : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;

        const auto exact = ranged->convertTo0to1 (valueTreeState->getRawParameterValue (ranged->paramID)->load());
        if (ranged->getValue() != exact)
            ranged->setValueNotifyingHost (exact);
    }
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VelmarchAudioProcessor();
}
