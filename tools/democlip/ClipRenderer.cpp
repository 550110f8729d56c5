/*
 * Mixes each note into a zeroed buffer by running its own PluckedString from its start sample,
 * panned per note. It then fades the end to silence and scales the clip so its largest magnitude
 * equals the requested level.
 */
#include "tools/democlip/ClipRenderer.h"

#include <cmath>

namespace
{
constexpr double fadeOutSeconds = 0.05;
} // namespace

ClipRenderer::ClipRenderer (double sampleRateToUse) : sampleRate (sampleRateToUse)
{
}

juce::AudioBuffer<float> ClipRenderer::render (const std::vector<ClipComposer::Note>& notes, int lengthSamples,
                                               int numChannels, float peakDecibels) const
{
    juce::AudioBuffer<float> clip (numChannels, lengthSamples);
    clip.clear();

    for (const auto& note : notes)
    {
        // Such a note would never reach the buffer, so no string is built for it.
        if (note.startSample >= lengthSamples)
            continue;

        // Constant-power pan; a mono clip takes the plain sum.
        const auto angle = (note.pan + 1.0f) * juce::MathConstants<float>::pi * 0.25f;
        // Pan 0 gives an angle of π/4 and 0.707 on both sides; pan −0.5 gives π/8, 0.92 left and
        // 0.38 right.
        const float gains[2] { numChannels == 1 ? 1.0f : std::cos (angle), std::sin (angle) };

        PluckedString string (sampleRate, note.pluck, note.noiseSeed);
        for (auto sample = (int) note.startSample; sample < lengthSamples && ! string.hasFinished(); ++sample)
        {
            const auto value = string.next();
            for (int channel = 0; channel < numChannels; ++channel)
                clip.addSample (channel, sample, value * gains[channel]);
        }
    }

    // At 48 kHz this is 2400 samples, cut to the whole clip if shorter.
    const auto fadeLength = std::min (lengthSamples, (int) (fadeOutSeconds * sampleRate));
    clip.applyGainRamp (lengthSamples - fadeLength, fadeLength, 1.0f, 0.0f);

    const auto peak = clip.getMagnitude (0, lengthSamples);
    // A silent clip stays all zeros and is never divided by zero.
    if (peak > 0.0f)
        clip.applyGain (juce::Decibels::decibelsToGain (peakDecibels) / peak);

    return clip;
}
