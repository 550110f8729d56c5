#pragma once

#include "model/ParsedModel.h"
#include "model/RT_LSTM.h"
#include "presets/ProcessorPresetManager.h"
#include "processor/ModelLoadingThread.h"
#include "processor/PeakLevelDetector.h"
#include "processor/SharedStateTree.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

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

    // Makes the model in `file` the one both networks play and arms the
    // mute and fade-in of the wet path. A Boost model file is read again on
    // the model-loading thread and waited for; any other file is read on the
    // calling thread. Waits, so not for real-time processing and never
    // while processBlock runs: prepareToPlay and offline blocks use it.
    void loadConfig (juce::File file);

    // Whether the wet path is muted waiting for the model of a Boost switch
    // to be read (only before the loading thread's first reads are done).
    // Ask on the thread that processes.
    bool isWaitingForModel() const noexcept { return modelSwitchPending(); }

    // The five model files, in boost order.
    const juce::Array<juce::File>& getModelFiles() const noexcept { return modelFiles; }

    // Output level in dB added after the network for each boost position;
    // the dry path gets the opposite, so it cancels there.
    static constexpr std::array<float, 5> boostCompensationDb { 19.0f, 16.0f, 14.0f, 12.0f, 10.0f };

private:
    // The raw values of the parameters the chain reads, loaded once per
    // block from the atomics that the constructor looked up.
    struct ParameterValues
    {
        float outtrim, intrim, drymix, drive, output, lowPass, highPass;
        int boost;
    };
    ParameterValues readParameters() const noexcept;

    // Sets every parameter whose value lies between the steps of its range
    // to the step that the parameter tree holds for it.
    void makeParametersExact();

    void updateCutoffFilters (float highPassHz, float lowPassHz) noexcept;
    void runPostNetworkHighPass (juce::AudioBuffer<float>& buffer) noexcept;
    // Silences the samples of each processed channel that are not finite and
    // clears every state of such a channel, so that the next block starts
    // clean.
    void recoverNonFiniteChannels (juce::AudioBuffer<float>& buffer) noexcept;
    void resetChannelState (int channel) noexcept;
    void runHighPass (juce::AudioBuffer<float>& buffer, bool invert) noexcept;
    void runNetworks (juce::AudioBuffer<float>& buffer, float drive) noexcept;
    void applyOutputLevel (juce::AudioBuffer<float>& buffer, float output) noexcept;
    void runLowPass (juce::AudioBuffer<float>& buffer) noexcept;
    // Adds the scaled dry copy. Skipped while the dry gain is exactly 0 with
    // no ramp under way (the default): it would add nothing.
    void mixDry (juce::AudioBuffer<float>& buffer) noexcept;
    void feedMeter (const juce::AudioBuffer<float>& buffer) noexcept;
    // One block of at most the prepared size.
    void processPreparedBlock (juce::AudioBuffer<float>& buffer) noexcept;
    std::optional<ParsedModel> readModel (const juce::File& file) const noexcept;

    // The Boost switch on the audio thread: mutes the wet path and, offline,
    // asks the loading thread to read the file of `position` again.
    void beginModelSwitch (int position) noexcept;
    // Takes the cached model of the pending switch (after waiting for the
    // read asked for, or for the first reads, when `waitForRead`) and plays
    // it from this block on.
    void takePendingModel (bool waitForRead) noexcept;
    void waitForPendingRead() noexcept;
    // Off the audio thread: plays the model of `position` from the next
    // block, once the read of request `request` (0: the first reads) is done.
    void switchModelNow (int position, std::uint64_t request) noexcept;
    void applyModel (const juce::File& file, const std::optional<ParsedModel>& model) noexcept;
    bool modelSwitchPending() const noexcept { return pendingModelPosition >= 0; }

    std::array<juce::dsp::IIR::Filter<float>, 2> highPassFilters;
    std::array<juce::dsp::IIR::Filter<float>, 2> lowPassFilters;
    juce::Array<juce::File> modelFiles;
    bool modelIsConditioned = false;
    juce::String currentModelPath;
    int fadeInBlocks = 3;
    bool modelLoaded = false;

public:
    // Peak level of the finished left channel, for the editor's meters.
    std::atomic<float> meterLevel { 0.0f };
    std::unique_ptr<juce::AudioProcessorValueTreeState> valueTreeState;
    // The parameter tree's state as the host's threads, the editor and the
    // preset store share it. Declared after the parameter tree, which it
    // refers to.
    std::unique_ptr<SharedStateTree> sharedState;
    // Declared after the parameter tree and the shared state, which it
    // refers to.
    std::unique_ptr<ProcessorPresetManager> presetManager;

private:
    std::unique_ptr<PeakLevelDetector> meterDetector;
    float lastDrive = 0.5f;
    float lastOutput = 0.5f;
    RT_LSTM networkLeft;
    RT_LSTM networkRight;
    // One filter per channel, so that each channel's state can be cleared on
    // its own.
    std::array<juce::dsp::IIR::Filter<float>, 2> postNetworkHighPass;
    juce::dsp::Gain<float> inputGain;
    juce::dsp::Gain<float> outputTrimGain;
    juce::dsp::Gain<float> dryGain;
    bool firstModelLoaded = false;
    int lastModelIndex = 0;
    bool isPrepared = false;

    // The Boost position whose model the audio thread waits for (-1: none)
    // and the loading thread's number of the read asked for it (0: none).
    int pendingModelPosition = -1;
    std::uint64_t pendingModelRequest = 0;

    // Real-time helpers: the parameters' atomics, found once at construction,
    // and the dry copy with the block size it was prepared for.
    struct ParameterAtomics
    {
        std::atomic<float>* outtrim = nullptr;
        std::atomic<float>* intrim = nullptr;
        std::atomic<float>* drymix = nullptr;
        std::atomic<float>* drive = nullptr;
        std::atomic<float>* output = nullptr;
        std::atomic<float>* lowPass = nullptr;
        std::atomic<float>* highPass = nullptr;
        std::atomic<float>* boost = nullptr;
    };
    ParameterAtomics parameters;
    juce::AudioBuffer<float> dryBuffer;
    int preparedBlockSize = 0;

    // Declared last: destroyed first, so that no read is in flight when the
    // members it reads (the model files) go.
    ModelLoadingThread modelLoader { [this] (int position) { return readModel (modelFiles.getReference (position)); },
                                     [this] (int position) { return modelFiles.getReference (position).getFullPathName().toStdString(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmarchAudioProcessor)
};
