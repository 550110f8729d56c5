// The AVX-512 path: 16 floats per vector. The recurrent product runs over two
// rows at a time without wasted lanes (gate_sums_pass below); in the activations
// the last 8 of 40 values form an 8-float vector.

#if defined(__x86_64__) || defined(_M_X64)

#include <immintrin.h>

// GCC 12's AVX-512 intrinsics start from a self-initialised placeholder
// vector, which -Wuninitialized reports at every use.
#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#define LSTM_KERNEL_TARGET __attribute__ ((target ("avx512f,avx2,fma")))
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

    LSTM_KERNEL_TARGET static __m512 load (const float* p) noexcept { return _mm512_loadu_ps (p); }
    LSTM_KERNEL_TARGET static void store (float* p, __m512 v) noexcept { _mm512_storeu_ps (p, v); }
    LSTM_KERNEL_TARGET static __m512 set1 (float v) noexcept { return _mm512_set1_ps (v); }
    LSTM_KERNEL_TARGET static __m512 zero() noexcept { return _mm512_setzero_ps(); }
    LSTM_KERNEL_TARGET static __m512 add (__m512 a, __m512 b) noexcept { return _mm512_add_ps (a, b); }
    LSTM_KERNEL_TARGET static __m512 sub (__m512 a, __m512 b) noexcept { return _mm512_sub_ps (a, b); }
    LSTM_KERNEL_TARGET static __m512 mul (__m512 a, __m512 b) noexcept { return _mm512_mul_ps (a, b); }
    LSTM_KERNEL_TARGET static __m512 div (__m512 a, __m512 b) noexcept { return _mm512_div_ps (a, b); }
    LSTM_KERNEL_TARGET static __m512i sign_bit() noexcept { return _mm512_set1_epi32 (static_cast<int> (0x80000000u)); }
    LSTM_KERNEL_TARGET static __m512 neg (__m512 a) noexcept
    {
        return _mm512_castsi512_ps (_mm512_xor_si512 (_mm512_castps_si512 (a), sign_bit()));
    }
    LSTM_KERNEL_TARGET static __m512 abs (__m512 a) noexcept
    {
        return _mm512_castsi512_ps (_mm512_andnot_si512 (sign_bit(), _mm512_castps_si512 (a)));
    }
    LSTM_KERNEL_TARGET static __m512 or_sign (__m512 v, __m512 sign_source) noexcept
    {
        const __m512i sign = _mm512_and_si512 (_mm512_castps_si512 (sign_source), sign_bit());
        return _mm512_castsi512_ps (_mm512_or_si512 (_mm512_castps_si512 (v), sign));
    }
    LSTM_KERNEL_TARGET static __m512 madd (__m512 a, __m512 b, __m512 c) noexcept { return _mm512_fmadd_ps (a, b, c); }
    LSTM_KERNEL_TARGET static __mmask16 lt (__m512 a, __m512 b) noexcept { return _mm512_cmp_ps_mask (a, b, _CMP_LT_OQ); }
    LSTM_KERNEL_TARGET static __mmask16 ge (__m512 a, __m512 b) noexcept { return _mm512_cmp_ps_mask (a, b, _CMP_GE_OQ); }
    LSTM_KERNEL_TARGET static __mmask16 le (__m512 a, __m512 b) noexcept { return _mm512_cmp_ps_mask (a, b, _CMP_LE_OQ); }
    LSTM_KERNEL_TARGET static __m512 blend (__mmask16 m, __m512 if_true, __m512 if_false) noexcept
    {
        return _mm512_mask_blend_ps (m, if_false, if_true);
    }
    LSTM_KERNEL_TARGET static bool any (__mmask16 m) noexcept { return m != 0; }
    LSTM_KERNEL_TARGET static bool all (__mmask16 m) noexcept { return m == 0xFFFF; }
    LSTM_KERNEL_TARGET static float hsum (__m512 v) noexcept { return _mm512_reduce_add_ps (v); }
    LSTM_KERNEL_TARGET static __m512 nmadd (__m512 a, __m512 b, __m512 c) noexcept { return _mm512_fnmadd_ps (a, b, c); }
    LSTM_KERNEL_TARGET static __m512 round (__m512 v) noexcept
    {
        return _mm512_roundscale_ps (v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    }
    LSTM_KERNEL_TARGET static __m512 min (__m512 a, __m512 b) noexcept { return _mm512_min_ps (a, b); }
    LSTM_KERNEL_TARGET static __m512 max (__m512 a, __m512 b) noexcept { return _mm512_max_ps (a, b); }
    // e * 2^k in one instruction.
    LSTM_KERNEL_TARGET static __m512 scale (__m512 e, __m512 k) noexcept { return _mm512_scalef_ps (e, k); }

    // The sums of gates first .. first + gate_count - 1 of `channels` networks
    // that share the weights of `w`. Rows k and k + 1 of a gate are 80
    // contiguous floats, five 16-float vectors: units 0-15 and 16-31 of row k,
    // units 32-39 of row k with units 0-7 of row k + 1, then units 8-23 and
    // 24-39 of row k + 1. The third vector takes h[k] in its low and h[k + 1]
    // in its high half. So no lane is wasted, and the five partial sums per
    // gate are combined at the end. One network takes all four gates in one
    // pass (20 accumulators), two networks one gate per pass (10), each
    // weight vector loaded once for both.
    template <std::size_t channels, int gate_count, std::size_t N>
    LSTM_KERNEL_TARGET static inline void gate_sums_pass (const LSTMModel<N>& w, LSTMModel<N>* const (&m)[channels],
                                                          const float* const (&x)[channels], int first,
                                                          float (&sums)[channels][lstm_gate_count][lstm_hidden_size]) noexcept
    {
        __m512 acc[static_cast<std::size_t> (gate_count)][5][channels];
        for (auto& gate : acc)
            for (auto& part : gate)
                for (__m512& a : part)
                    a = _mm512_setzero_ps();

        for (int k = 0; k < lstm_hidden_size; k += 2)
        {
            __m512 even[channels], odd[channels], mixed[channels];
#pragma GCC unroll 2
            for (std::size_t c = 0; c < channels; ++c)
            {
                even[c] = _mm512_set1_ps (m[c]->hidden_state[k]);
                odd[c] = _mm512_set1_ps (m[c]->hidden_state[k + 1]);
                mixed[c] = _mm512_shuffle_f32x4 (even[c], odd[c], _MM_SHUFFLE (1, 0, 1, 0));
            }
#pragma GCC unroll 4
            for (int g = 0; g < gate_count; ++g)
            {
                const float* rows = &w.recurrent_weights[first + g][k][0];
                __m512 weights[5] = { _mm512_loadu_ps (rows), _mm512_loadu_ps (rows + 16), _mm512_loadu_ps (rows + 32),
                                      _mm512_loadu_ps (rows + 48), _mm512_loadu_ps (rows + 64) };
                // Loaded once for both networks: kept in registers, where the
                // compiler would otherwise fold a load into each multiply-add.
                // clang-format off
                if constexpr (channels > 1)
                    for (__m512& vector : weights)
                        __asm__("" : "+v"(vector));
                        // clang-format on
#pragma GCC unroll 2
                for (std::size_t c = 0; c < channels; ++c)
                {
                    acc[g][0][c] = _mm512_fmadd_ps (weights[0], even[c], acc[g][0][c]);
                    acc[g][1][c] = _mm512_fmadd_ps (weights[1], even[c], acc[g][1][c]);
                    acc[g][2][c] = _mm512_fmadd_ps (weights[2], mixed[c], acc[g][2][c]);
                    acc[g][3][c] = _mm512_fmadd_ps (weights[3], odd[c], acc[g][3][c]);
                    acc[g][4][c] = _mm512_fmadd_ps (weights[4], odd[c], acc[g][4][c]);
                }
            }
        }

#pragma GCC unroll 4
        for (int g = 0; g < gate_count; ++g)
#pragma GCC unroll 2
            for (std::size_t c = 0; c < channels; ++c)
                finish_gate (w, x[c], first + g, acc[g], c, sums[c][first + g]);
    }

    // Units 0-15: acc0 + (high half of acc2, low half of acc3); units 16-31:
    // acc1 + (high half of acc3, low half of acc4); units 32-39: low half of
    // acc2 + high half of acc4. Then bias and input terms.
    template <std::size_t channels, std::size_t N>
    LSTM_KERNEL_TARGET static inline void finish_gate (const LSTMModel<N>& w, const float* x, int g,
                                                       const __m512 (&acc)[5][channels], int c,
                                                       float (&sums)[lstm_hidden_size]) noexcept
    {
        __m512 low = _mm512_add_ps (acc[0][c], _mm512_shuffle_f32x4 (acc[2][c], acc[3][c], _MM_SHUFFLE (1, 0, 3, 2)));
        __m512 middle = _mm512_add_ps (acc[1][c], _mm512_shuffle_f32x4 (acc[3][c], acc[4][c], _MM_SHUFFLE (1, 0, 3, 2)));
        __m256 high = _mm256_add_ps (_mm512_castps512_ps256 (acc[2][c]),
                                     _mm256_castpd_ps (_mm512_extractf64x4_pd (_mm512_castps_pd (acc[4][c]), 1)));
        low = _mm512_add_ps (low, _mm512_loadu_ps (&w.gate_bias[g][0]));
        middle = _mm512_add_ps (middle, _mm512_loadu_ps (&w.gate_bias[g][16]));
        high = _mm256_add_ps (high, _mm256_loadu_ps (&w.gate_bias[g][32]));
        for (std::size_t k = 0; k < N; ++k)
        {
            const __m512 input = _mm512_set1_ps (x[k]);
            low = _mm512_fmadd_ps (_mm512_loadu_ps (&w.input_weights[g][k][0]), input, low);
            middle = _mm512_fmadd_ps (_mm512_loadu_ps (&w.input_weights[g][k][16]), input, middle);
            high = _mm256_fmadd_ps (_mm256_loadu_ps (&w.input_weights[g][k][32]), _mm512_castps512_ps256 (input), high);
        }
        _mm512_storeu_ps (&sums[0], low);
        _mm512_storeu_ps (&sums[16], middle);
        _mm256_storeu_ps (&sums[32], high);
    }
};
} // namespace

const LSTMKernels& lstm_kernels_avx512() noexcept
{
    static constexpr LSTMKernels kernels = LSTMKernelBody<Avx512Ops>::table (SimdPath::avx512);
    return kernels;
}

#endif
