// The AVX2 path: 8 floats per vector, fused multiply-add in the sums and in
// the polynomial steps of the activations. Two gates per pass of the recurrent
// product keep ten accumulators in registers.

#if defined(__x86_64__) || defined(_M_X64)

#define LSTM_KERNEL_TARGET __attribute__ ((target ("avx2,fma")))
#include "model/Avx2Ops.h"
#include "model/LSTMKernelBody.h"


const LSTMKernels& lstm_kernels_avx2_fma() noexcept
{
    static constexpr LSTMKernels kernels = LSTMKernelBody<Avx2Ops>::table (SimdPath::avx2_fma);
    return kernels;
}

#endif
