#include "processor/PeakLevelDetector.h"

#include <cmath>

PeakLevelDetector::PeakLevelDetector (float rate) noexcept
    : sampleRate (rate)
{
    updateReleaseCoefficients();
}

void PeakLevelDetector::prepare (float newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    envelope = 0.0f;
    attackCoeff = 1.0f;
    updateReleaseCoefficients();
}

void PeakLevelDetector::updateReleaseCoefficients() noexcept
{
    const float samplesPerTimeConstant = releaseSeconds * sampleRate;
    releaseDecay = std::exp (-1.0f / samplesPerTimeConstant);
    releaseCoeff = 1.0f - releaseDecay;
}

float PeakLevelDetector::processSample (float input) noexcept
{
    const float magnitude = std::fabs (input);
    lastInput = magnitude;

    // A plain greater-than: an equal input, and a NaN, take the release step.
    const float coefficient = magnitude > envelope ? attackCoeff : releaseCoeff;
    lastCoeff = coefficient;

    envelope = envelope + (magnitude - envelope) * coefficient;
    return envelope;
}
