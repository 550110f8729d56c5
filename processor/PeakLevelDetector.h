#pragma once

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

    // One step of the follower; returns the new envelope.
    float processSample (float input) noexcept;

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
