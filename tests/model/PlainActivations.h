#pragma once

// Sigmoid and tanh written out operation by operation, in single precision,
// without fused multiply-adds: the arithmetic the kernels implement. Paths
// without fused multiply-add must match it bit for bit (NaN aside).

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace plain_activations
{
inline float exp (float x)
{
    if (std::isnan (x))
        return x;
    if (x >= 88.3762589f)
        return std::numeric_limits<float>::infinity();
    if (x <= -88.3762589f)
        return 0.0f;
    const float k = std::nearbyint (x * 1.44269502f);
    const float r = (x - k * 0.693359375f) + k * 0.000212194442f;
    const float p = 0.5f + r * (0.166662768f + r * (0.0416654013f + r * (0.00839556288f + r * 0.00139977958f)));
    const float e = 1.0f + (r + r * r * p);
    const auto bits = static_cast<std::uint32_t> (static_cast<int> (k) + 127) << 23;
    float two_to_k;
    std::memcpy (&two_to_k, &bits, sizeof bits);
    return two_to_k * e;
}

inline float sigmoid (float a)
{
    return 1.0f / (1.0f + exp (-a));
}

inline float tanh (float a)
{
    if (std::isnan (a))
        return a;
    const float t = std::fabs (a);
    float v;
    if (t < 0.625f)
    {
        const float z = t * t;
        const float q = -0.333332807f + z * (0.133314416f + z * (-0.0537397154f + z * (0.020639088f + z * -0.00570498873f)));
        v = ((q * z) * t) + t;
    }
    else if (2.0f * t >= 88.3762589f)
        v = 1.0f;
    else
        v = 1.0f - 2.0f / (exp (2.0f * t) + 1.0f);
    return std::copysign (v, a);
}
} // namespace plain_activations
