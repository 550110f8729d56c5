// The portable path: one float at a time, for processors without a vector
// path in this build.

#include <cmath>
#include <cstdint>
#include <cstring>

#define LSTM_KERNEL_TARGET
#include "model/LSTMKernelBody.h"

namespace
{
struct ScalarOps
{
    using reg = float;
    using mask = bool;
    static constexpr int width = 1;
    static constexpr bool own_gate_sums = false;
    static constexpr int gates_per_pass = 1;
    using tail_ops = ScalarOps;

    static float load (const float* p) noexcept { return *p; }
    static void store (float* p, float v) noexcept { *p = v; }
    static float set1 (float v) noexcept { return v; }
    static float zero() noexcept { return 0.0f; }
    static float add (float a, float b) noexcept { return a + b; }
    static float sub (float a, float b) noexcept { return a - b; }
    static float mul (float a, float b) noexcept { return a * b; }
    static float div (float a, float b) noexcept { return a / b; }
    static float neg (float a) noexcept { return -a; }
    static float abs (float a) noexcept { return std::fabs (a); }
    static float or_sign (float v, float sign_source) noexcept
    {
        return std::signbit (sign_source) ? -std::fabs (v) : std::fabs (v);
    }
    static float madd (float a, float b, float c) noexcept { return a * b + c; }
    static bool lt (float a, float b) noexcept { return a < b; }
    static bool ge (float a, float b) noexcept { return a >= b; }
    static bool le (float a, float b) noexcept { return a <= b; }
    static float blend (bool m, float if_true, float if_false) noexcept { return m ? if_true : if_false; }
    static bool any (bool m) noexcept { return m; }
    static bool all (bool m) noexcept { return m; }
    static float hsum (float v) noexcept { return v; }

    static float nmadd (float a, float b, float c) noexcept { return c - a * b; }

    // Adding and removing 1.5 * 2^23 rounds to the nearest integer (ties to
    // even) for |v| < 2^22. Larger values and NaN give results that exp()
    // replaces.
    static float round (float v) noexcept
    {
        constexpr float shifter = 12582912.0f;
        return (v + shifter) - shifter;
    }
    static float min (float a, float b) noexcept { return a < b ? a : b; }
    static float max (float a, float b) noexcept { return a > b ? a : b; }
    // 2^k built in the exponent field; k + 127 = 255 gives +inf.
    static float scale (float e, float k) noexcept
    {
        // k is an integer in [-126, 128] wherever the result is used; the
        // conversion is kept defined for the other values (NaN among them).
        const float bounded = k > -127.0f ? (k < 128.0f ? k : 128.0f) : -127.0f;
        const auto bits = static_cast<std::uint32_t> (static_cast<std::int32_t> (bounded) + 127) << 23;
        float two_to_k;
        std::memcpy (&two_to_k, &bits, sizeof bits);
        return two_to_k * e;
    }
};
} // namespace

const LSTMKernels& lstm_kernels_scalar() noexcept
{
    static constexpr LSTMKernels kernels = LSTMKernelBody<ScalarOps>::table (SimdPath::scalar);
    return kernels;
}
