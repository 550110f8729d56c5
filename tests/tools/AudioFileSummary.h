/*
 * Opens a file with the framework's basic formats and records its header fields, all its samples
 * as floats and their peak, so that a test can check both what the file claims and what it holds.
 * A file that no format can read gives a summary with readable false and every other field at its
 * zero default.
 */
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// What the tool tests check of an audio file they produced.
struct AudioFileSummary
{
    bool readable = false;
    double sampleRate = 0.0;
    int channels = 0;
    juce::int64 length = 0;
    int bitsPerSample = 0;
    bool floatingPoint = false;
    float peak = 0.0f;
    juce::AudioBuffer<float> audio;

    static AudioFileSummary of (const juce::File& file)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

        AudioFileSummary summary;
        if (reader == nullptr)
            return summary;

        summary.readable = true;
        summary.sampleRate = reader->sampleRate;
        summary.channels = (int) reader->numChannels;
        summary.length = reader->lengthInSamples;
        summary.bitsPerSample = (int) reader->bitsPerSample;
        summary.floatingPoint = reader->usesFloatingPointData;
        summary.audio.setSize (summary.channels, (int) summary.length);
        reader->read (&summary.audio, 0, (int) summary.length, 0, true, true);
        // The largest absolute sample over every channel.
        summary.peak = summary.audio.getMagnitude (0, (int) summary.length);
        return summary;
    }
};
