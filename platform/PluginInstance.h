#pragma once

#include "platform/HostParameterTable.h"
#include "platform/ZentrileAU.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <string>

// One plug-in instance as the host interface drives it: owns exactly one
// processor and turns the host's lifecycle, render, bypass and state calls
// into the calls the processor expects of its wrapper. Knows nothing of
// threads; the caller decides where each call runs.
class PluginInstance
{
public:
    explicit PluginInstance (std::unique_ptr<juce::AudioProcessor> processorToOwn);
    ~PluginInstance();

    juce::AudioProcessor& getProcessor() noexcept { return *processor; }
    HostParameterTable& getParameters() noexcept { return parameters; }

    ZentrileAUStatus getBusInfo (bool isInput, ZentrileAUBusInfo& info) const;

    // The sample rates initialise accepts, in Hz.
    static constexpr double lowestSampleRate = ZENTRILE_AU_LOWEST_SAMPLE_RATE;
    static constexpr double highestSampleRate = ZENTRILE_AU_HIGHEST_SAMPLE_RATE;

    ZentrileAUStatus initialise (double sampleRate, uint32_t maxFramesPerBlock, uint32_t numChannels);
    void uninitialise();
    bool isInitialised() const noexcept { return initialised; }

    // Real-time safe: allocates nothing and takes only the callback lock.
    ZentrileAUStatus render (const float* const* input, float* const* output, uint32_t numFrames) noexcept;

    void setBypass (bool shouldBeBypassed);
    bool isBypassed() const noexcept;

    ZentrileAUStatus saveState (const ZentrileAUStateDictionary& dictionary);
    ZentrileAUStatus restoreState (const ZentrileAUStateDictionary& dictionary);

private:
    std::unique_ptr<juce::AudioProcessor> processor;
    HostParameterTable parameters;
    std::string inputBusName, outputBusName;
    juce::MidiBuffer midi;
    std::atomic<bool> bypassed { false };
    bool initialised = false;
    uint32_t numChannels = 0;
    uint32_t maxFrames = 0;

    JUCE_DECLARE_NON_COPYABLE (PluginInstance)
};
