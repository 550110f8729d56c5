#pragma once

#include <cmath>

// Peak envelope follower for the level meter: instant attack, exponential
// release with a time constant of releaseSeconds per step. All arithmetic is
// single precision.
class PeakLevelDetector
{
public:
    explicit PeakLevelDetector (float sampleRate) noexcept;

    PeakLevelDetector (const PeakLevelDetector&) = delete;
    PeakLevelDetector& operator= (const PeakLevelDetector&) = delete;

    // Starts again from silence with coefficients for a new rate.
    void prepare (float newSampleRate) noexcept;

    // One step of the follower; returns the new envelope. Inline, since the
    // meter takes two steps for every sample of the block.
    float processSample (float input) noexcept
    {
        const float magnitude = std::fabs (input);
        lastInput = magnitude;

        // A plain greater-than: an equal input, and a NaN, take the release step.
        const float coefficient = magnitude > envelope ? attackCoeff : releaseCoeff;
        lastCoeff = coefficient;

        envelope = envelope + (magnitude - envelope) * coefficient;
        return envelope;
    }

    float getEnvelope() const noexcept { return envelope; }
    float getReleaseCoefficient() const noexcept { return releaseCoeff; }

private:
    void updateReleaseCoefficients() noexcept;

    float sampleRate;
    float lastInput = 0.0f;
    float envelope = 0.0f;
    float attackCoeff = 1.0f;
    float releaseCoeff = 0.0f;
    float lastCoeff = 0.0f;
    float releaseDecay = 0.0f;
    float releaseSeconds = 0.1f;
};
