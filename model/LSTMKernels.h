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
    void (*run_plain)(LSTMModel<1>& model, const float* in, float* out, int n) noexcept;

    // One step of `model` with the input pair x[0..1]; returns the dense
    // output (without the residual input).
    float (*step_conditioned)(LSTMModel<2>& model, const float* x) noexcept;

    // Element-wise sigmoid and tanh over n values; `out` may equal `in`.
    void (*sigmoid)(const float* in, float* out, std::size_t n) noexcept;
    void (*tanh)(const float* in, float* out, std::size_t n) noexcept;
};

// The kernels of `path`; the scalar kernels when this build or this
// processor lacks it.
const LSTMKernels& lstm_kernels(SimdPath path) noexcept;

// Per-path tables, defined in the path's own translation unit.
const LSTMKernels& lstm_kernels_scalar() noexcept;
#if defined(__x86_64__) || defined(_M_X64)
const LSTMKernels& lstm_kernels_sse2() noexcept;
const LSTMKernels& lstm_kernels_avx2_fma() noexcept;
const LSTMKernels& lstm_kernels_avx512() noexcept;
#endif
