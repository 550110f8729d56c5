#pragma once

#include <cstdint>
#include <random>

// Random numbers that are the same for a seed on every platform and library:
// the standard's Mersenne Twister is fully specified, its distributions are
// not, so the mapping to ranges is done here.
class SeededRandom
{
public:
    explicit SeededRandom (uint32_t seed) : engine (seed) {}

    // Uniform in [0, 1).
    float nextUnit() noexcept { return (float) (engine() >> 8) * (1.0f / 16777216.0f); }
    // Uniform in [-1, 1).
    float nextBipolar() noexcept { return 2.0f * nextUnit() - 1.0f; }
    float nextBetween (float low, float high) noexcept { return low + (high - low) * nextUnit(); }
    // Uniform in [0, count).
    uint32_t nextIndex (uint32_t count) noexcept { return (uint32_t) (nextUnit() * (float) count) % count; }
    uint32_t nextSeed() noexcept { return (uint32_t) engine(); }

private:
    std::mt19937 engine;
};
