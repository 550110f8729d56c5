// The baseline x86-64 path: 4 floats per vector, separate multiply and add.
// One gate per pass of the recurrent product keeps its ten accumulators in
// registers.

#if defined(__x86_64__) || defined(_M_X64)

#include <emmintrin.h>

#define LSTM_KERNEL_TARGET
#include "model/LSTMKernelBody.h"

namespace
{
// The vector operations that LSTMKernelBody is built on for SSE2: four floats per register, and
// masks held as float registers whose lanes are all ones or all zeros, as the compares below
// produce.
struct Sse2Ops
{
    using reg = __m128;
    using mask = __m128;
    static constexpr int width = 4;
    // False: this type supplies no gate_sums_pass of its own, unlike Avx512Ops.
    static constexpr bool own_gate_sums = false;
    static constexpr int gates_per_pass = 1;
    // Two networks: half a row, ten accumulators.
    static constexpr int pair_groups_per_pass = 5;
    using tail_ops = Sse2Ops;

    static __m128 load (const float* p) noexcept { return _mm_loadu_ps (p); }
    static void store (float* p, __m128 v) noexcept { _mm_storeu_ps (p, v); }
    static __m128 set1 (float v) noexcept { return _mm_set1_ps (v); }
    static __m128 zero() noexcept { return _mm_setzero_ps(); }
    static __m128 add (__m128 a, __m128 b) noexcept { return _mm_add_ps (a, b); }
    static __m128 sub (__m128 a, __m128 b) noexcept { return _mm_sub_ps (a, b); }
    static __m128 mul (__m128 a, __m128 b) noexcept { return _mm_mul_ps (a, b); }
    static __m128 div (__m128 a, __m128 b) noexcept { return _mm_div_ps (a, b); }
    // Only the sign bit in each lane; neg flips it with xor, abs clears it with andnot, and
    // or_sign ORs in the sign of sign_source.
    static __m128 sign_bit() noexcept { return _mm_castsi128_ps (_mm_set1_epi32 (static_cast<int> (0x80000000u))); }
    static __m128 neg (__m128 a) noexcept { return _mm_xor_ps (a, sign_bit()); }
    static __m128 abs (__m128 a) noexcept { return _mm_andnot_ps (sign_bit(), a); }
    static __m128 or_sign (__m128 v, __m128 sign_source) noexcept
    {
        return _mm_or_ps (v, _mm_and_ps (sign_source, sign_bit()));
    }
    // Rounds after the multiply and again after the add, where the fused paths round once.
    static __m128 madd (__m128 a, __m128 b, __m128 c) noexcept { return _mm_add_ps (_mm_mul_ps (a, b), c); }
    static __m128 lt (__m128 a, __m128 b) noexcept { return _mm_cmplt_ps (a, b); }
    static __m128 ge (__m128 a, __m128 b) noexcept { return _mm_cmpge_ps (a, b); }
    static __m128 le (__m128 a, __m128 b) noexcept { return _mm_cmple_ps (a, b); }
    static __m128 blend (__m128 m, __m128 if_true, __m128 if_false) noexcept
    {
        return _mm_or_ps (_mm_and_ps (m, if_true), _mm_andnot_ps (m, if_false));
    }
    static bool any (__m128 m) noexcept { return _mm_movemask_ps (m) != 0; }
    static bool all (__m128 m) noexcept { return _mm_movemask_ps (m) == 0xF; }
    // Adds as (v0 + v2) + (v1 + v3): {1, 2, 3, 4} gives the pairs 4 and 6, then 10.
    static float hsum (__m128 v) noexcept
    {
        const __m128 pairs = _mm_add_ps (v, _mm_movehl_ps (v, v));
        return _mm_cvtss_f32 (_mm_add_ss (pairs, _mm_shuffle_ps (pairs, pairs, 1)));
    }
    static __m128 nmadd (__m128 a, __m128 b, __m128 c) noexcept { return _mm_sub_ps (c, _mm_mul_ps (a, b)); }
    // Converts through int32 under the current MXCSR rounding mode, which is nearest with ties to
    // even by default.
    static __m128 round (__m128 v) noexcept { return _mm_cvtepi32_ps (_mm_cvtps_epi32 (v)); }
    static __m128 min (__m128 a, __m128 b) noexcept { return _mm_min_ps (a, b); }
    static __m128 max (__m128 a, __m128 b) noexcept { return _mm_max_ps (a, b); }
    // 2^k built in the exponent field; k + 127 = 255 gives +inf.
    static __m128 scale (__m128 e, __m128 k) noexcept
    {
        // k is converted to an integer, biased by 127 and shifted into the exponent field: k = 3
        // gives 130, which is the float 8.0, and that is then multiplied by e.
        const __m128i biased = _mm_add_epi32 (_mm_cvtps_epi32 (k), _mm_set1_epi32 (127));
        return _mm_mul_ps (_mm_castsi128_ps (_mm_slli_epi32 (biased, 23)), e);
    }
};
} // namespace

const LSTMKernels& lstm_kernels_sse2() noexcept
{
    // A constant-initialised static, built from the table of LSTMKernelBody.
    static constexpr LSTMKernels kernels = LSTMKernelBody<Sse2Ops>::table (SimdPath::sse2);
    return kernels;
}

#endif
