/*
 * Computes the follower's release coefficients from the sample rate and resets the envelope on
 * prepare.
 */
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
    // With 0.1 s at 48000 Hz, a time constant is 4800 samples, giving decay exp(-1/4800) ≈ 0.99979
    // and coefficient ≈ 0.00021.
    releaseDecay = std::exp (-1.0f / samplesPerTimeConstant);
    releaseCoeff = 1.0f - releaseDecay;
}
