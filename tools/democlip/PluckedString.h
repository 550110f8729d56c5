#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One plucked string by the Karplus-Strong method: a delay line one period
// long, filled with a burst of filtered noise and fed back through a gentle
// low-pass, so the tone starts bright and mellows as it decays. A first-order
// all-pass tunes the loop to fractional periods.
class PluckedString
{
public:
    struct Pluck
    {
        double frequency = 110.0;
        float velocity = 0.8f;      // 0 to 1: level and brightness of the attack
        float pluckPosition = 0.2f; // 0 to 0.5 along the string; lower is more nasal
        double ringSeconds = 3.0;   // time to fall by 60 dB while held
        double holdSeconds = 2.0;   // after this the string is damped
    };

    PluckedString (double sampleRate, const Pluck& pluck, uint32_t noiseSeed);

    float next() noexcept;
    bool hasFinished() const noexcept { return finished; }

private:
    std::vector<float> delay;
    std::size_t position = 0;
    float loopGain = 0.0f;
    float dampedGain = 0.0f;
    float allpassCoefficient = 0.0f;
    float allpassInput = 0.0f, allpassOutput = 0.0f;
    float previous = 0.0f;
    int64_t samplesUntilDamped = 0;
    int64_t samplesUntilSilent = 0;
    bool finished = false;
};
