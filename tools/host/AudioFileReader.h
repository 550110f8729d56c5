#pragma once

#include "platform/ZentrileAU.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <memory>
#include <string>

// One WAV or AIFF input, checked before any sample is used: its sample
// format, rate, channel count and length must be ones the host can render,
// and the file must really hold every sample its header claims. Every read
// that comes up short is an error, never silence.
class AudioFileReader
{
public:
    // The sample rates the host renders at, in Hz: those the plug-in accepts.
    static constexpr double lowestSampleRate = ZENTRILE_AU_LOWEST_SAMPLE_RATE;
    static constexpr double highestSampleRate = ZENTRILE_AU_HIGHEST_SAMPLE_RATE;

    // Reads `stream` as `format`. Returns null when the stream is not of
    // that format at all; throws HostError, naming the input as `name`, when
    // it is but cannot be rendered or claims more than it holds.
    static std::unique_ptr<AudioFileReader> open (juce::AudioFormat& format, std::unique_ptr<juce::InputStream> stream,
                                                  const std::string& name);

    double getSampleRate() const noexcept { return reader->sampleRate; }
    int getNumChannels() const noexcept { return (int) reader->numChannels; }
    int64_t getLength() const noexcept { return reader->lengthInSamples; }

    // Reads `count` samples from `position` into the start of `buffer`,
    // which has getNumChannels() channels; throws HostError when the file
    // could not deliver all of them.
    void read (juce::AudioBuffer<float>& buffer, int64_t position, int count);

    class CheckedStream;

private:
    AudioFileReader (std::unique_ptr<juce::AudioFormatReader> reader, CheckedStream& stream, const std::string& name);
    void validate (juce::AudioFormat& format);
    [[noreturn]] void endedEarly() const;

    std::unique_ptr<juce::AudioFormatReader> reader;
    CheckedStream& stream;
    std::string name;
};
