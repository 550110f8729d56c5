#pragma once

#include "model/LSTMModel.h"
#include "model/SimdPath.h"

#include <cstddef>

// The arithmetic of one network step and of its activations, built once per
// instruction-set path. Every path evaluates the activations with the same
// operations in the same order, but the paths with fused multiply-add (AVX2,
// AVX-512) fuse the polynomial steps, so sigmoid and tanh may differ from the
// other paths by rounding: up to 4 units in the last place in sigmoid and 2 in
// tanh, all within the accuracy bounds that the activation tests check. The
// sums of the step may differ by rounding as well (order of additions, fused
// multiply-adds).
struct LSTMKernels
{
    SimdPath path;

    // Runs `model` over in[0..n-1]: out[i] = step output + in[i]. `out` may
    // equal `in`. n <= 0 does nothing.
    void (*run_plain) (LSTMModel<1>& model, const float* in, float* out, int n) noexcept;

    // One step of `model` with the input pair x[0..1]; returns the dense
    // output (without the residual input).
    float (*step_conditioned) (LSTMModel<2>& model, const float* x) noexcept;

    // The same for two networks at once, both with the weights of `a` (b's
    // own weights are not read): one pass over the weights serves both, each
    // vector of weights loaded once for both on the vector paths. Each
    // network's outputs and states are bit for bit those of the
    // single-network kernels above on a network holding a's weights.
    // run_plain_pair: out_a may equal in_a and out_b in_b; step_conditioned_pair
    // sets y[0] and y[1] to the dense outputs of a and b.
    void (*run_plain_pair) (LSTMModel<1>& a, LSTMModel<1>& b, const float* in_a, float* out_a, const float* in_b,
                            float* out_b, int n) noexcept;
    void (*step_conditioned_pair) (LSTMModel<2>& a, LSTMModel<2>& b, const float* x_a, const float* x_b,
                                   float* y) noexcept;

    // Element-wise sigmoid and tanh over n values; `out` may equal `in`.
    void (*sigmoid) (const float* in, float* out, std::size_t n) noexcept;
    void (*tanh) (const float* in, float* out, std::size_t n) noexcept;
};

// The kernels of `path`; the scalar kernels when this build or this
// processor lacks it.
const LSTMKernels& lstm_kernels (SimdPath path) noexcept;

// Per-path tables, defined in the path's own translation unit.
const LSTMKernels& lstm_kernels_scalar() noexcept;
#if defined(__x86_64__) || defined(_M_X64)
const LSTMKernels& lstm_kernels_sse2() noexcept;
const LSTMKernels& lstm_kernels_avx2_fma() noexcept;
const LSTMKernels& lstm_kernels_avx512() noexcept;
#endif
