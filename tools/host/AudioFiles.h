#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// The audio file formats the host reads and writes: WAV and AIFF.
class AudioFiles
{
public:
    AudioFiles();

    // Opens `file` for reading; throws HostError when it is missing,
    // unreadable, of another format or not mono or stereo.
    std::unique_ptr<juce::AudioFormatReader> openForReading (const juce::File& file);

    // The format that `file`'s extension names; throws HostError when there
    // is none, or when it cannot hold the requested sample type.
    juce::AudioFormat& formatForWriting (const juce::File& file, bool floatSamples);

private:
    juce::AudioFormatManager formats;
};

// A new audio file, written under a temporary name beside the target and
// renamed onto it by commit(), so that the target is never left half-written.
// Without commit() the temporary file is removed.
class AudioFileWriter
{
public:
    // Throws HostError when the file cannot be created.
    AudioFileWriter (juce::AudioFormat& format, const juce::File& target,
                     double sampleRate, int numChannels, bool floatSamples);

    // Throws HostError when the disk refuses the data.
    void write (const juce::AudioBuffer<float>& buffer, int numSamples);
    void commit();

private:
    juce::File target;
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;
};
