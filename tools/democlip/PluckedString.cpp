#include "tools/democlip/PluckedString.h"

#include "tools/democlip/SeededRandom.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double dampedRingSeconds = 0.08;
constexpr double averagingDelay = 0.5; // samples of delay in the loop's low-pass
constexpr double smallestAllpassDelay = 0.1;
} // namespace

PluckedString::PluckedString (double sampleRate, const Pluck& pluck, uint32_t noiseSeed)
{
    // The loop delays by the line, half a sample in the averaging filter and
    // a fraction in the all-pass; together they make one period.
    const auto period = sampleRate / pluck.frequency;
    const auto lineLength = std::max (2.0, std::floor (period - averagingDelay - smallestAllpassDelay));
    const auto fraction = period - averagingDelay - lineLength;
    allpassCoefficient = (float) ((1.0 - fraction) / (1.0 + fraction));

    // Gain per trip round the loop for a fall of 60 dB in ringSeconds.
    loopGain = (float) std::pow (10.0, -3.0 / (pluck.frequency * pluck.ringSeconds));
    dampedGain = (float) std::pow (10.0, -3.0 / (pluck.frequency * dampedRingSeconds));
    samplesUntilDamped = (int64_t) (pluck.holdSeconds * sampleRate);
    samplesUntilSilent = samplesUntilDamped + (int64_t) (dampedRingSeconds * 2.0 * sampleRate);

    // The attack: noise, softened more for gentle plucks, with a notch comb
    // for where the string was plucked.
    delay.resize ((size_t) lineLength);
    SeededRandom random (noiseSeed);
    const auto smoothing = 0.75f - 0.6f * std::clamp (pluck.velocity, 0.0f, 1.0f);
    float state = 0.0f;
    for (auto& sample : delay)
    {
        state += (1.0f - smoothing) * (random.nextBipolar() - state);
        sample = state;
    }

    const auto notch = std::max<size_t> (1, (size_t) (pluck.pluckPosition * (float) delay.size()));
    std::vector<float> excitation (delay);
    for (size_t i = notch; i < delay.size(); ++i)
        delay[i] = excitation[i] - excitation[i - notch];

    float mean = 0.0f;
    for (auto sample : delay)
        mean += sample;
    mean /= (float) delay.size();
    for (auto& sample : delay)
        sample = (sample - mean) * pluck.velocity;
}

float PluckedString::next() noexcept
{
    if (finished)
        return 0.0f;

    const auto out = delay[position];
    const auto gain = samplesUntilDamped > 0 ? loopGain : dampedGain;
    const auto averaged = gain * 0.5f * (out + previous);
    previous = out;

    const auto tuned = allpassCoefficient * averaged + allpassInput - allpassCoefficient * allpassOutput;
    allpassInput = averaged;
    allpassOutput = tuned;

    delay[position] = tuned;
    position = (position + 1) % delay.size();

    --samplesUntilDamped;
    finished = --samplesUntilSilent <= 0;
    return out;
}
