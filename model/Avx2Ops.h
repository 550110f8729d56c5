#pragma once

// Operations on 8-float vectors for the network's kernels: the AVX2 path's
// vector type and the AVX-512 path's type for the last 8 units of a row.
// Include after defining LSTM_KERNEL_TARGET to a target that has AVX2 and FMA.

#include <immintrin.h>

namespace
{
struct Avx2Ops
{
    using reg = __m256;
    using mask = __m256;
    static constexpr int width = 8;
    static constexpr bool own_gate_sums = false;
    static constexpr int gates_per_pass = 2;
    // Two networks: ten accumulators.
    static constexpr int pair_groups_per_pass = 5;
    using tail_ops = Avx2Ops;

    LSTM_KERNEL_TARGET static __m256 load (const float* p) noexcept { return _mm256_loadu_ps (p); }
    LSTM_KERNEL_TARGET static void store (float* p, __m256 v) noexcept { _mm256_storeu_ps (p, v); }
    LSTM_KERNEL_TARGET static __m256 set1 (float v) noexcept { return _mm256_set1_ps (v); }
    LSTM_KERNEL_TARGET static __m256 zero() noexcept { return _mm256_setzero_ps(); }
    LSTM_KERNEL_TARGET static __m256 add (__m256 a, __m256 b) noexcept { return _mm256_add_ps (a, b); }
    LSTM_KERNEL_TARGET static __m256 sub (__m256 a, __m256 b) noexcept { return _mm256_sub_ps (a, b); }
    LSTM_KERNEL_TARGET static __m256 mul (__m256 a, __m256 b) noexcept { return _mm256_mul_ps (a, b); }
    LSTM_KERNEL_TARGET static __m256 div (__m256 a, __m256 b) noexcept { return _mm256_div_ps (a, b); }
    LSTM_KERNEL_TARGET static __m256 sign_bit() noexcept
    {
        return _mm256_castsi256_ps (_mm256_set1_epi32 (static_cast<int> (0x80000000u)));
    }
    LSTM_KERNEL_TARGET static __m256 neg (__m256 a) noexcept { return _mm256_xor_ps (a, sign_bit()); }
    LSTM_KERNEL_TARGET static __m256 abs (__m256 a) noexcept { return _mm256_andnot_ps (sign_bit(), a); }
    LSTM_KERNEL_TARGET static __m256 or_sign (__m256 v, __m256 sign_source) noexcept
    {
        return _mm256_or_ps (v, _mm256_and_ps (sign_source, sign_bit()));
    }
    LSTM_KERNEL_TARGET static __m256 madd (__m256 a, __m256 b, __m256 c) noexcept { return _mm256_fmadd_ps (a, b, c); }
    LSTM_KERNEL_TARGET static __m256 lt (__m256 a, __m256 b) noexcept { return _mm256_cmp_ps (a, b, _CMP_LT_OQ); }
    LSTM_KERNEL_TARGET static __m256 ge (__m256 a, __m256 b) noexcept { return _mm256_cmp_ps (a, b, _CMP_GE_OQ); }
    LSTM_KERNEL_TARGET static __m256 le (__m256 a, __m256 b) noexcept { return _mm256_cmp_ps (a, b, _CMP_LE_OQ); }
    LSTM_KERNEL_TARGET static __m256 blend (__m256 m, __m256 if_true, __m256 if_false) noexcept
    {
        return _mm256_blendv_ps (if_false, if_true, m);
    }
    LSTM_KERNEL_TARGET static bool any (__m256 m) noexcept { return _mm256_movemask_ps (m) != 0; }
    LSTM_KERNEL_TARGET static bool all (__m256 m) noexcept { return _mm256_movemask_ps (m) == 0xFF; }
    LSTM_KERNEL_TARGET static float hsum (__m256 v) noexcept
    {
        const __m128 quads = _mm_add_ps (_mm256_castps256_ps128 (v), _mm256_extractf128_ps (v, 1));
        const __m128 pairs = _mm_add_ps (quads, _mm_movehl_ps (quads, quads));
        return _mm_cvtss_f32 (_mm_add_ss (pairs, _mm_shuffle_ps (pairs, pairs, 1)));
    }
    LSTM_KERNEL_TARGET static __m256 nmadd (__m256 a, __m256 b, __m256 c) noexcept { return _mm256_fnmadd_ps (a, b, c); }
    LSTM_KERNEL_TARGET static __m256 round (__m256 v) noexcept
    {
        return _mm256_round_ps (v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    }
    LSTM_KERNEL_TARGET static __m256 min (__m256 a, __m256 b) noexcept { return _mm256_min_ps (a, b); }
    LSTM_KERNEL_TARGET static __m256 max (__m256 a, __m256 b) noexcept { return _mm256_max_ps (a, b); }
    // Adds k to the exponent field of e, an integer operation instead of a
    // multiplication by 2^k: the same value while e * 2^k is a normal float,
    // that is for k in [-125, 127]. For k = -126 both are below 1.2e-38, and
    // for k = 128 exp() replaces the value by +inf.
    LSTM_KERNEL_TARGET static __m256 scale (__m256 e, __m256 k) noexcept
    {
        const __m256i exponent = _mm256_slli_epi32 (_mm256_cvtps_epi32 (k), 23);
        return _mm256_castsi256_ps (_mm256_add_epi32 (_mm256_castps_si256 (e), exponent));
    }
};
} // namespace
