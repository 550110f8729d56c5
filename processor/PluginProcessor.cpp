#include "processor/PluginProcessor.h"

#include "processor/ModelFileStore.h"

namespace
{
const juce::Identifier stateType { "Zentrile" };
} // namespace

VelmarchAudioProcessor::VelmarchAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    suspendProcessing (true);
    modelFiles = ModelFileStore::acquire();
    suspendProcessing (false);

    valueTreeState = std::make_unique<juce::AudioProcessorValueTreeState> (*this, nullptr, stateType, generateLayout());
}

VelmarchAudioProcessor::~VelmarchAudioProcessor()
{
    ModelFileStore::release (modelFiles);
}

const juce::String VelmarchAudioProcessor::getName() const { return "Zentrile"; }

double VelmarchAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool VelmarchAudioProcessor::acceptsMidi() const { return false; }
bool VelmarchAudioProcessor::producesMidi() const { return false; }
bool VelmarchAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* VelmarchAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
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
    juce::MemoryOutputStream stream (destData, false);
    valueTreeState->state.writeToStream (stream);
}

void VelmarchAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    juce::MemoryInputStream stream (data, (size_t) sizeInBytes, false);
    const auto tree = juce::ValueTree::readFromStream (stream);
    if (tree.isValid())
        valueTreeState->state = tree;
}

void VelmarchAudioProcessor::prepareToPlay (double, int) {}
void VelmarchAudioProcessor::releaseResources() {}
void VelmarchAudioProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VelmarchAudioProcessor();
}
