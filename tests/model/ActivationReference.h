#pragma once

// Correctly rounded sigmoid and tanh (computed in long double) and the
// accuracy bounds every kernel path must meet.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace activation_reference
{
inline float sigmoid (float a)
{
    return static_cast<float> (1.0L / (1.0L + std::exp (-static_cast<long double> (a))));
}

inline float tanh (float a)
{
    return static_cast<float> (std::tanh (static_cast<long double> (a)));
}

// Distance in units in the last place between two non-NaN floats.
inline std::int64_t ulps (float a, float b)
{
    const auto ordered = [] (float f) {
        std::int32_t bits;
        std::memcpy (&bits, &f, sizeof bits);
        return bits < 0 ? -static_cast<std::int64_t> (bits & 0x7fffffff) : static_cast<std::int64_t> (bits);
    };
    const std::int64_t d = ordered (a) - ordered (b);
    return d < 0 ? -d : d;
}

inline constexpr double max_absolute_error = 6.0e-8;

// Sigmoid within 2 ulp of the correctly rounded value `expected` where that
// is a normal float; never further than max_absolute_error.
inline bool sigmoid_within_bounds (float a, float result, float expected)
{
    if (std::isnan (a))
        return std::isnan (result);
    if (std::fabs (static_cast<double> (result) - expected) > max_absolute_error)
        return false;
    return expected < std::numeric_limits<float>::min() || ulps (result, expected) <= 2;
}

// Tanh within 1 ulp of the correctly rounded value `expected` and never
// further than max_absolute_error.
inline bool tanh_within_bounds (float a, float result, float expected)
{
    if (std::isnan (a))
        return std::isnan (result);
    return std::fabs (static_cast<double> (result) - expected) <= max_absolute_error && ulps (result, expected) <= 1;
}
} // namespace activation_reference
