// The AVX-512 path: 16 floats per vector. The recurrent product runs over two
// rows at a time without wasted lanes (gate_sums below); in the activations
// the last 8 of 40 values form an 8-float vector.

#if defined(__x86_64__) || defined(_M_X64)

#include <immintrin.h>

// GCC 12's AVX-512 intrinsics start from a self-initialised placeholder
// vector, which -Wuninitialized reports at every use.
#if defined(__GNUC__) && ! defined(__clang__)
    #pragma GCC diagnostic ignored "-Wuninitialized"
    #pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#define LSTM_KERNEL_TARGET __attribute__((target("avx512f,avx2,fma")))
#include "model/Avx2Ops.h"
#include "model/LSTMKernelBody.h"

namespace
{
struct Avx512Ops
{
    using reg = __m512;
    using mask = __mmask16;
    static constexpr int width = 16;
    static constexpr bool own_gate_sums = true;
    static constexpr int gates_per_pass = 4;
    using tail_ops = Avx2Ops;

    LSTM_KERNEL_TARGET static __m512 load(const float* p) noexcept { return _mm512_loadu_ps(p); }
    LSTM_KERNEL_TARGET static void store(float* p, __m512 v) noexcept { _mm512_storeu_ps(p, v); }
    LSTM_KERNEL_TARGET static __m512 set1(float v) noexcept { return _mm512_set1_ps(v); }
    LSTM_KERNEL_TARGET static __m512 zero() noexcept { return _mm512_setzero_ps(); }
    LSTM_KERNEL_TARGET static __m512 add(__m512 a, __m512 b) noexcept { return _mm512_add_ps(a, b); }
    LSTM_KERNEL_TARGET static __m512 sub(__m512 a, __m512 b) noexcept { return _mm512_sub_ps(a, b); }
    LSTM_KERNEL_TARGET static __m512 mul(__m512 a, __m512 b) noexcept { return _mm512_mul_ps(a, b); }
    LSTM_KERNEL_TARGET static __m512 div(__m512 a, __m512 b) noexcept { return _mm512_div_ps(a, b); }
    LSTM_KERNEL_TARGET static __m512i sign_bit() noexcept { return _mm512_set1_epi32(static_cast<int>(0x80000000u)); }
    LSTM_KERNEL_TARGET static __m512 neg(__m512 a) noexcept
    {
        return _mm512_castsi512_ps(_mm512_xor_si512(_mm512_castps_si512(a), sign_bit()));
    }
    LSTM_KERNEL_TARGET static __m512 abs(__m512 a) noexcept
    {
        return _mm512_castsi512_ps(_mm512_andnot_si512(sign_bit(), _mm512_castps_si512(a)));
    }
    LSTM_KERNEL_TARGET static __m512 or_sign(__m512 v, __m512 sign_source) noexcept
    {
        const __m512i sign = _mm512_and_si512(_mm512_castps_si512(sign_source), sign_bit());
        return _mm512_castsi512_ps(_mm512_or_si512(_mm512_castps_si512(v), sign));
    }
    LSTM_KERNEL_TARGET static __m512 madd(__m512 a, __m512 b, __m512 c) noexcept { return _mm512_fmadd_ps(a, b, c); }
    LSTM_KERNEL_TARGET static __mmask16 lt(__m512 a, __m512 b) noexcept { return _mm512_cmp_ps_mask(a, b, _CMP_LT_OQ); }
    LSTM_KERNEL_TARGET static __mmask16 ge(__m512 a, __m512 b) noexcept { return _mm512_cmp_ps_mask(a, b, _CMP_GE_OQ); }
    LSTM_KERNEL_TARGET static __mmask16 le(__m512 a, __m512 b) noexcept { return _mm512_cmp_ps_mask(a, b, _CMP_LE_OQ); }
    LSTM_KERNEL_TARGET static __m512 blend(__mmask16 m, __m512 if_true, __m512 if_false) noexcept
    {
        return _mm512_mask_blend_ps(m, if_false, if_true);
    }
    LSTM_KERNEL_TARGET static bool any(__mmask16 m) noexcept { return m != 0; }
    LSTM_KERNEL_TARGET static bool all(__mmask16 m) noexcept { return m == 0xFFFF; }
    LSTM_KERNEL_TARGET static float hsum(__m512 v) noexcept { return _mm512_reduce_add_ps(v); }
    LSTM_KERNEL_TARGET static __m512 nmadd(__m512 a, __m512 b, __m512 c) noexcept { return _mm512_fnmadd_ps(a, b, c); }
    LSTM_KERNEL_TARGET static __m512 round(__m512 v) noexcept
    {
        return _mm512_roundscale_ps(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    }
    LSTM_KERNEL_TARGET static __m512 min(__m512 a, __m512 b) noexcept { return _mm512_min_ps(a, b); }
    LSTM_KERNEL_TARGET static __m512 max(__m512 a, __m512 b) noexcept { return _mm512_max_ps(a, b); }
    // e * 2^k in one instruction.
    LSTM_KERNEL_TARGET static __m512 scale(__m512 e, __m512 k) noexcept { return _mm512_scalef_ps(e, k); }

    // All gate sums. Rows k and k + 1 of a gate are 80 contiguous floats, five
    // 16-float vectors: units 0-15 and 16-31 of row k, units 32-39 of row k
    // with units 0-7 of row k + 1, then units 8-23 and 24-39 of row k + 1. The
    // third vector takes h[k] in its low and h[k + 1] in its high half. So no
    // lane is wasted, and the five partial sums per gate are combined at the
    // end.
    template <std::size_t N>
    LSTM_KERNEL_TARGET static void gate_sums(const LSTMModel<N>& m, const float* x,
                                             float (&sums)[lstm_gate_count][lstm_hidden_size]) noexcept
    {
        __m512 acc[lstm_gate_count][5];
        for (auto& gate : acc)
            for (__m512& a : gate)
                a = _mm512_setzero_ps();

        for (int k = 0; k < lstm_hidden_size; k += 2)
        {
            const __m512 even = _mm512_set1_ps(m.hidden_state[k]);
            const __m512 odd = _mm512_set1_ps(m.hidden_state[k + 1]);
            const __m512 mixed = _mm512_shuffle_f32x4(even, odd, _MM_SHUFFLE(1, 0, 1, 0));
#pragma GCC unroll 4
            for (int g = 0; g < lstm_gate_count; ++g)
            {
                const float* rows = &m.recurrent_weights[g][k][0];
                acc[g][0] = _mm512_fmadd_ps(_mm512_loadu_ps(rows), even, acc[g][0]);
                acc[g][1] = _mm512_fmadd_ps(_mm512_loadu_ps(rows + 16), even, acc[g][1]);
                acc[g][2] = _mm512_fmadd_ps(_mm512_loadu_ps(rows + 32), mixed, acc[g][2]);
                acc[g][3] = _mm512_fmadd_ps(_mm512_loadu_ps(rows + 48), odd, acc[g][3]);
                acc[g][4] = _mm512_fmadd_ps(_mm512_loadu_ps(rows + 64), odd, acc[g][4]);
            }
        }

#pragma GCC unroll 4
        for (int g = 0; g < lstm_gate_count; ++g)
        {
            // Units 0-15: acc0 + (high half of acc2, low half of acc3);
            // units 16-31: acc1 + (high half of acc3, low half of acc4);
            // units 32-39: low half of acc2 + high half of acc4.
            __m512 low = _mm512_add_ps(acc[g][0], _mm512_shuffle_f32x4(acc[g][2], acc[g][3], _MM_SHUFFLE(1, 0, 3, 2)));
            __m512 middle = _mm512_add_ps(acc[g][1], _mm512_shuffle_f32x4(acc[g][3], acc[g][4], _MM_SHUFFLE(1, 0, 3, 2)));
            __m256 high = _mm256_add_ps(_mm512_castps512_ps256(acc[g][2]),
                                        _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(acc[g][4]), 1)));
            low = _mm512_add_ps(low, _mm512_loadu_ps(&m.gate_bias[g][0]));
            middle = _mm512_add_ps(middle, _mm512_loadu_ps(&m.gate_bias[g][16]));
            high = _mm256_add_ps(high, _mm256_loadu_ps(&m.gate_bias[g][32]));
            for (std::size_t k = 0; k < N; ++k)
            {
                const __m512 input = _mm512_set1_ps(x[k]);
                low = _mm512_fmadd_ps(_mm512_loadu_ps(&m.input_weights[g][k][0]), input, low);
                middle = _mm512_fmadd_ps(_mm512_loadu_ps(&m.input_weights[g][k][16]), input, middle);
                high = _mm256_fmadd_ps(_mm256_loadu_ps(&m.input_weights[g][k][32]), _mm512_castps512_ps256(input), high);
            }
            _mm512_storeu_ps(&sums[g][0], low);
            _mm512_storeu_ps(&sums[g][16], middle);
            _mm256_storeu_ps(&sums[g][32], high);
        }
    }
};
} // namespace

const LSTMKernels& lstm_kernels_avx512() noexcept
{
    static constexpr LSTMKernels kernels = LSTMKernelBody<Avx512Ops>::table(SimdPath::avx512);
    return kernels;
}

#endif
