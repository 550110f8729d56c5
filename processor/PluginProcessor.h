#pragma once

#include "processor/PeakLevelDetector.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

// The plug-in's audio processor: owns the parameter tree, the model files,
// the signal chain around the two networks and the meter value.
class VelmarchAudioProcessor : public juce::AudioProcessor,
                               public juce::ValueTree::Listener
{
public:
    VelmarchAudioProcessor();
    ~VelmarchAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    static juce::AudioProcessorValueTreeState::ParameterLayout generateLayout();

    const juce::Array<juce::File>& getModelFiles() const noexcept { return modelFiles; }

private:
    std::array<juce::dsp::IIR::Filter<float>, 2> highPassFilters;
    std::array<juce::dsp::IIR::Filter<float>, 2> lowPassFilters;
    juce::Array<juce::File> modelFiles;

public:
    std::atomic<float> meterLevel { 0.0f };
    std::unique_ptr<juce::AudioProcessorValueTreeState> valueTreeState;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmarchAudioProcessor)
};
