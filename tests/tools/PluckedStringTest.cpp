// The demo clip's string voice: in tune, and silent once damped.

#include "tools/democlip/PluckedString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

// Each call builds a new string with the fixed seed 1234 and collects the requested number of
// samples from next().
std::vector<float> play (const PluckedString::Pluck& pluck, int samples)
{
    PluckedString string (sampleRate, pluck, 1234u);
    std::vector<float> out ((size_t) samples);
    for (auto& sample : out)
        sample = string.next();
    return out;
}

// The period in samples, from the autocorrelation peak near the expected
// period, refined by a parabola through the peak and its neighbours.
double measuredPeriod (const std::vector<float>& signal, double expectedPeriod)
{
    // The sum runs over the middle half of the signal, skipping the attack; with 24000 samples
    // that is indexes 6000 to 17999, so any lag below 6000 stays inside the buffer.
    const auto start = signal.size() / 4;
    const auto length = signal.size() / 2;
    auto correlation = [&] (size_t lag) {
        double sum = 0.0;
        for (size_t i = start; i < start + length; ++i)
            sum += (double) signal[i] * signal[i + lag];
        return sum;
    };

    // Lags within 20% either side of the expected period are searched: 110 Hz expects 436.36
    // samples, giving lags 349 to 524.
    const auto low = (size_t) (expectedPeriod * 0.8);
    const auto high = (size_t) (expectedPeriod * 1.2) + 1;
    size_t best = low;
    for (auto lag = low; lag <= high; ++lag)
        if (correlation (lag) > correlation (best))
            best = lag;

    const auto left = correlation (best - 1), centre = correlation (best), right = correlation (best + 1);
    // The vertex of the parabola through the three correlations lies within half a sample of best
    // when centre is the largest; left 6, centre 10, right 8 gives best + 1/6.
    return (double) best + 0.5 * (left - right) / (left - 2.0 * centre + right);
}

class PluckedStringPitchTest : public ::testing::TestWithParam<double>
{
};

TEST_P (PluckedStringPitchTest, SoundsAtItsFrequency)
{
    PluckedString::Pluck pluck;
    pluck.frequency = GetParam();
    pluck.holdSeconds = 1.0;
    const auto expectedPeriod = sampleRate / pluck.frequency;

    // 24000 samples are half a second, well inside the one-second hold.
    const auto period = measuredPeriod (play (pluck, 24000), expectedPeriod);
    // Positive cents mean the string sounds sharp; a measured period 0.1% too long gives about
    // -1.7 cents, inside the 2-cent tolerance.
    const auto cents = 1200.0 * std::log2 (expectedPeriod / period);
    EXPECT_NEAR (cents, 0.0, 2.0) << "period " << period << " for " << expectedPeriod;
}

// Low E to high E of a guitar, and pitches with every kind of fractional
// period.
INSTANTIATE_TEST_SUITE_P (Frequencies, PluckedStringPitchTest,
                          ::testing::Values (82.41, 110.0, 146.83, 261.63, 329.63, 659.26, 1318.51));

TEST (PluckedString, FallsSilentAfterItIsDamped)
{
    PluckedString::Pluck pluck;
    pluck.frequency = 110.0;
    pluck.holdSeconds = 0.2;
    PluckedString string (sampleRate, pluck, 99u);

    float peakEarly = 0.0f;
    // 4800 samples are the first 0.1 s at 48 kHz, still within the 0.2 s hold.
    for (int i = 0; i < 4800; ++i)
        peakEarly = std::max (peakEarly, std::abs (string.next()));
    EXPECT_GT (peakEarly, 0.05f);

    int samples = 4800;
    // The one-second cap ends the loop even if the string never reports that it has finished.
    while (! string.hasFinished() && samples < 48000)
    {
        string.next();
        ++samples;
    }
    EXPECT_TRUE (string.hasFinished());
    EXPECT_LT (samples, 0.5 * sampleRate) << "held 0.2 s, then damped within a few tenths";
    // Once finished, next() must return exactly zero, not a small residue.
    EXPECT_EQ (string.next(), 0.0f);
}
} // namespace
