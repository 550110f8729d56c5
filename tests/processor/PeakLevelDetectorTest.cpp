/*
 * Exercises a one-pole peak follower. An input above the envelope sets it straight to |x|;
 * otherwise the envelope moves toward the input by the release coefficient on each step, env -
 * (env - x) × coefficient. The expected numbers are traced from that rule and from a coefficient
 * of 1 - exp(-1 / (0.1 × sampleRate)). feed() repeats the processor's meter path, so each sample
 * costs two release steps.
 */
#include "processor/PeakLevelDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// The processor's meter feed: two steps per sample, 1.9 times the sample
// first, then the sample itself.
float feed (PeakLevelDetector& detector, float sample)
{
    detector.processSample ((float) (sample * 1.9));
    return detector.processSample (sample);
}

struct RateCase
{
    float sampleRate;
    float releaseCoeff;
};

class PeakLevelDetectorRates : public ::testing::TestWithParam<RateCase>
{};

TEST_P (PeakLevelDetectorRates, ReleaseCoefficientIsOneTenthSecondPerStep)
{
    PeakLevelDetector detector (GetParam().sampleRate);
    EXPECT_FLOAT_EQ (detector.getReleaseCoefficient(), GetParam().releaseCoeff);
}

// At 44100, 1/4410 ≈ 0.00022676, and 1 - exp(-0.00022676) ≈ 0.00022674. Doubling the rate roughly
// halves the coefficient.
INSTANTIATE_TEST_SUITE_P (Rates, PeakLevelDetectorRates,
                          ::testing::Values (RateCase { 44100.0f, 0.00022673607f },
                                             RateCase { 48000.0f, 0.00020831823f },
                                             RateCase { 96000.0f, 0.00010418892f }));

TEST (PeakLevelDetector, MeterFeedGivesTheKnownValuesAt44100)
{
    PeakLevelDetector afterSilence (44100.0f);
    for (int i = 0; i < 100; ++i)
        feed (afterSilence, 0.0f);
    // After silence the envelope is 0. The 0.95 step attacks, then 0.5 releases it: 0.95 - 0.45 ×
    // 0.00022674 ≈ 0.949898.
    EXPECT_FLOAT_EQ (feed (afterSilence, 0.5f), 0.94989794f);

    PeakLevelDetector square (44100.0f);
    float value = 0.0f;
    for (int i = 0; i < 1000; ++i)
        value = feed (square, (i % 2) == 0 ? 1.0f : -1.0f);
    // Either sign attacks to 1.9 and then releases toward 1: 1.9 - 0.9 × 0.00022674 ≈ 1.899796, on
    // every sample of the square wave.
    EXPECT_FLOAT_EQ (value, 1.8997959f);
}

TEST (PeakLevelDetector, SilenceFallsByTwoReleaseStepsPerSample)
{
    PeakLevelDetector detector (44100.0f);
    const float start = feed (detector, 0.5f);
    const float decay = 1.0f - detector.getReleaseCoefficient();

    float value = start;
    // 2205 samples are 4410 release steps, one tenth of a second's worth at 44100. The ratio is
    // therefore decay^4410, which is about e^-1.
    for (int i = 0; i < 2205; ++i) // 0.05 s
        value = feed (detector, 0.0f);

    EXPECT_NEAR (value / start, std::pow (decay, 2.0f * 2205.0f), 1e-4);
    EXPECT_NEAR (value / start, std::exp (-1.0f), 0.01f);
}

TEST (PeakLevelDetector, EqualAndNaNInputsTakeTheReleaseStep)
{
    PeakLevelDetector detector (48000.0f);
    EXPECT_EQ (detector.processSample (-0.5f), 0.5f); // attack: straight to |x|
    EXPECT_EQ (detector.processSample (0.5f), 0.5f);  // equal: release toward 0.5 stays
    // NaN takes the release step, and the arithmetic carries it into the envelope.
    EXPECT_TRUE (std::isnan (detector.processSample (std::numeric_limits<float>::quiet_NaN())));
}

TEST (PeakLevelDetector, PrepareStartsAgainFromSilenceForTheNewRate)
{
    PeakLevelDetector detector (44100.0f);
    feed (detector, 1.0f);
    detector.prepare (96000.0f);

    EXPECT_EQ (detector.getEnvelope(), 0.0f);
    EXPECT_FLOAT_EQ (detector.getReleaseCoefficient(), 0.00010418892f);
    // Prepare zeroed the envelope, so 0.019 attacks from zero. Then 0.01 releases it with the 96
    // kHz coefficient: 0.019 - (0.019 - 0.01) × coefficient.
    EXPECT_FLOAT_EQ (feed (detector, 0.01f), 0.019f - 0.009f * 0.00010418892f);
}
} // namespace
