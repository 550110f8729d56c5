#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <thread>

// A processor that records how its wrapper drives it. Its own processing
// writes a constant, so any output that equals the input or is silent came
// from the wrapper, not from here.
class RecordingProcessor : public juce::AudioProcessor
{
public:
    static constexpr float processedValue = 0.25f;

    // What the wrapper did; shared, so that it outlives the processor.
    struct Calls
    {
        int prepare = 0, release = 0, process = 0, processBypassed = 0, restore = 0;
        bool destroyed = false;
        double preparedRate = 0.0, rateSeenByPrepare = 0.0;
        int preparedBlockSize = 0;
        bool callbackLockHeldDuringProcess = false;
        juce::MemoryBlock restoredState;
    };

    RecordingProcessor()
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }

    ~RecordingProcessor() override { calls->destroyed = true; }

    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    const juce::String getName() const override { return "Recording"; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override
    {
        ++calls->prepare;
        calls->preparedRate = sampleRate;
        calls->preparedBlockSize = samplesPerBlock;
        calls->rateSeenByPrepare = getSampleRate();
    }

    void releaseResources() override { ++calls->release; }

    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        ++calls->processBypassed;
        juce::AudioProcessor::processBlockBypassed (buffer, midi);
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        ++calls->process;
        calls->callbackLockHeldDuringProcess = isHeldByThisThread (getCallbackLock());
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), processedValue, buffer.getNumSamples());
    }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        const auto out = layouts.getMainOutputChannelSet();
        return (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo())
               && layouts.getMainInputChannelSet() == out;
    }

    // Not an assignment: juce::MemoryBlock's copy passes a null pointer to
    // memcpy when the block is empty, which UndefinedBehaviorSanitizer stops.
    void getStateInformation (juce::MemoryBlock& destination) override
    {
        destination.replaceAll (stateToSave.getData(), stateToSave.getSize());
    }

    void setStateInformation (const void* data, int size) override
    {
        ++calls->restore;
        calls->restoredState = juce::MemoryBlock (data, (size_t) size);
    }

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    juce::MemoryBlock stateToSave;

private:
    // True when another thread cannot take `lock`, i.e. this thread holds it.
    static bool isHeldByThisThread (const juce::CriticalSection& lock)
    {
        bool entered = false;
        std::thread probe ([&] {
            entered = lock.tryEnter();
            if (entered)
                lock.exit();
        });
        probe.join();
        return ! entered;
    }
};
