/*
 * Adapts an owned juce::AudioProcessor to the host interface's calls: bus queries, initialise and
 * uninitialise, rendering, bypass and state. Only symmetric layouts are offered, one input and one
 * output bus, both mono or both stereo. initialise checks the rate and block size, applies the
 * layout and prepares the processor. render needs a prior successful initialise, copies input into
 * output and then processes in place. The parameter table is built from the processor at
 * construction, and bus names are cached as std::string so the pointers handed out stay valid.
 */
#include "platform/PluginInstance.h"

#include <cmath>
#include <limits>

namespace
{
juce::AudioChannelSet channelSetFor (uint32_t numChannels)
{
    if (numChannels == 1)
        return juce::AudioChannelSet::mono();
    if (numChannels == 2)
        return juce::AudioChannelSet::stereo();
    // Any other count gives a disabled set, which initialise refuses.
    return juce::AudioChannelSet::disabled();
}

juce::AudioProcessor::BusesLayout symmetricLayout (const juce::AudioChannelSet& set)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return layout;
}

constexpr int midiBufferBytes = 2048;
} // namespace

PluginInstance::PluginInstance (std::unique_ptr<juce::AudioProcessor> processorToOwn)
    : processor (std::move (processorToOwn)),
      parameters (*processor)
{
    if (const auto* bus = processor->getBus (true, 0))
        inputBusName = bus->getName().toStdString();
    if (const auto* bus = processor->getBus (false, 0))
        outputBusName = bus->getName().toStdString();

    // The MIDI buffer gets its storage up front; render only clears it.
    midi.ensureSize (midiBufferBytes);
}

PluginInstance::~PluginInstance()
{
    uninitialise();
}

ZentrileAUStatus PluginInstance::getBusInfo (bool isInput, ZentrileAUBusInfo& info) const
{
    const auto* bus = processor->getBus (isInput, 0);
    if (bus == nullptr)
        return ZentrileAUStatusInvalidArgument;

    info.name = (isInput ? inputBusName : outputBusName).c_str();
    info.numChannels = (uint32_t) bus->getNumberOfChannels();
    // Zero for both means the processor accepts neither the mono nor the stereo layout.
    info.minChannels = 0;
    info.maxChannels = 0;

    // Example: a processor that takes only stereo reports 2 and 2; one that takes mono and stereo
    // reports 1 and 2.
    for (uint32_t channels = 1; channels <= 2; ++channels)
    {
        if (processor->checkBusesLayoutSupported (symmetricLayout (channelSetFor (channels))))
        {
            if (info.minChannels == 0)
                info.minChannels = channels;
            info.maxChannels = channels;
        }
    }

    return ZentrileAUStatusOk;
}

ZentrileAUStatus PluginInstance::initialise (double sampleRate, uint32_t maxFramesPerBlock, uint32_t channels)
{
    // The block size must fit in an int, since the processor takes int sizes.
    if (! std::isfinite (sampleRate) || sampleRate < lowestSampleRate || sampleRate > highestSampleRate
        || maxFramesPerBlock == 0
        || maxFramesPerBlock > (uint32_t) std::numeric_limits<int>::max())
        return ZentrileAUStatusInvalidArgument;

    // Releases any earlier preparation first; if a step below fails, the instance stays
    // uninitialised.
    uninitialise();

    const auto set = channelSetFor (channels);
    if (set.isDisabled() || ! processor->setBusesLayout (symmetricLayout (set)))
        return ZentrileAUStatusUnsupportedLayout;

    // Set before prepareToPlay so the processor reports the new rate and block size while
    // preparing.
    processor->setRateAndBufferSizeDetails (sampleRate, (int) maxFramesPerBlock);
    processor->prepareToPlay (sampleRate, (int) maxFramesPerBlock);

    numChannels = channels;
    maxFrames = maxFramesPerBlock;
    // Set only after every step has succeeded, so render refuses work after any failure.
    initialised = true;
    return ZentrileAUStatusOk;
}

void PluginInstance::uninitialise()
{
    if (! initialised)
        return;

    initialised = false;
    processor->releaseResources();
}

ZentrileAUStatus PluginInstance::render (const float* const* input, float* const* output, uint32_t numFrames) noexcept
{
    if (! initialised)
        return ZentrileAUStatusUninitialised;
    // The block may not exceed the size the processor was prepared with.
    if (numFrames > maxFrames)
        return ZentrileAUStatusTooManyFrames;
    if (input == nullptr || output == nullptr)
        return ZentrileAUStatusInvalidArgument;

    for (uint32_t channel = 0; channel < numChannels; ++channel)
    {
        if (input[channel] == nullptr || output[channel] == nullptr)
            return ZentrileAUStatusInvalidArgument;
        // The copy is skipped when the host processes in place.
        if (input[channel] != output[channel])
            juce::FloatVectorOperations::copy (output[channel], input[channel], (int) numFrames);
    }

    // The processor works in place on the host's output buffers; a buffer
    // that refers to them allocates nothing for up to 32 channels.
    juce::AudioBuffer<float> buffer (output, (int) numChannels, (int) numFrames);
    midi.clear();

    const juce::ScopedNoDenormals noDenormals;
    const juce::ScopedLock lock (processor->getCallbackLock());

    // A suspended processor produces silence.
    if (processor->isSuspended())
        buffer.clear();
    else if (bypassed.load() && processor->getBypassParameter() == nullptr)
        processor->processBlockBypassed (buffer, midi);
    else
        processor->processBlock (buffer, midi);

    return ZentrileAUStatusOk;
}

void PluginInstance::setBypass (bool shouldBeBypassed)
{
    // An atomic flag that render reads on the audio thread.
    bypassed = shouldBeBypassed;

    // A processor with a bypass parameter of its own bypasses itself.
    if (auto* parameter = processor->getBypassParameter())
        parameter->setValueNotifyingHost (shouldBeBypassed ? 1.0f : 0.0f);
}

bool PluginInstance::isBypassed() const noexcept
{
    return bypassed.load();
}

ZentrileAUStatus PluginInstance::saveState (const ZentrileAUStateDictionary& dictionary)
{
    if (dictionary.set == nullptr)
        return ZentrileAUStatusInvalidArgument;

    juce::MemoryBlock blob;
    processor->getStateInformation (blob);

    // An empty blob is not stored at all, so a later restore leaves the
    // plug-in's state alone instead of handing it nothing.
    if (blob.isEmpty())
        return ZentrileAUStatusOk;

    return dictionary.set (dictionary.context, ZENTRILE_AU_STATE_KEY, blob.getData(), blob.getSize()) != 0
               ? ZentrileAUStatusOk
               : ZentrileAUStatusDictionaryFailed;
}

ZentrileAUStatus PluginInstance::restoreState (const ZentrileAUStateDictionary& dictionary)
{
    if (dictionary.get == nullptr)
        return ZentrileAUStatusInvalidArgument;

    const void* data = nullptr;
    size_t size = 0;

    // A missing key or empty data counts as success and leaves the state as it is.
    if (dictionary.get (dictionary.context, ZENTRILE_AU_STATE_KEY, &data, &size) == 0
        || data == nullptr || size == 0)
        return ZentrileAUStatusOk;

    // setStateInformation takes an int size, so larger blobs are refused.
    if (size > (size_t) std::numeric_limits<int>::max())
        return ZentrileAUStatusInvalidArgument;

    processor->setStateInformation (data, (int) size);
    return ZentrileAUStatusOk;
}
