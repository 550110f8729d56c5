#pragma once

#include "platform/ReplacementFile.h"
#include "tools/host/AudioFileReader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// The audio file formats the host reads and writes: WAV and AIFF.
class AudioFiles
{
public:
    AudioFiles();

    // Opens `file` for reading; throws HostError when it is missing,
    // unreadable, of another format or holds nothing the host can render.
    std::unique_ptr<AudioFileReader> openForReading (const juce::File& file);

    // The format that `file`'s extension names; throws HostError when there
    // is none, or when it cannot hold the requested sample type.
    juce::AudioFormat& formatForWriting (const juce::File& file, bool floatSamples);

private:
    juce::AudioFormatManager formats;
};

// Throws HostError with the file's account of its failure unless `succeeded`.
void throwUnless (bool succeeded, const ReplacementFile& file);

// A new audio file, written under a temporary name beside the target and
// renamed onto it by replaceTarget(), so that the target is never left
// half-written. Unless the target was replaced the temporary file is removed.
class AudioFileWriter
{
public:
    // Throws HostError when the file cannot be created.
    AudioFileWriter (juce::AudioFormat& format, const juce::File& target,
                     double sampleRate, int numChannels, bool floatSamples);

    // Each throws HostError when the disk refuses the data.
    void write (const juce::AudioBuffer<float>& buffer, int numSamples);
    void finishWriting();
    void replaceTarget();

private:
    ReplacementFile file;
    std::unique_ptr<juce::AudioFormatWriter> writer;
};
