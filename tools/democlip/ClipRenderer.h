#pragma once

#include "tools/democlip/ClipComposer.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Plays a composed list of notes into a buffer and scales the result so that
// its highest peak sits exactly at the requested level.
class ClipRenderer
{
public:
    explicit ClipRenderer (double sampleRate);

    // A clip of `lengthSamples` with `numChannels` (1 or 2) channels.
    juce::AudioBuffer<float> render (const std::vector<ClipComposer::Note>& notes, int lengthSamples,
                                     int numChannels, float peakDecibels) const;

private:
    double sampleRate;
};
