/*
 * Returns the kernel table for a requested instruction-set path, or the scalar table when
 * simd_path_supported rejects the path.
 */
#include "model/LSTMKernels.h"

const LSTMKernels& lstm_kernels (SimdPath path) noexcept
{
    if (simd_path_supported (path))
    {
        switch (path)
        {
#if defined(__x86_64__) || defined(_M_X64)
            case SimdPath::sse2: return lstm_kernels_sse2();
            case SimdPath::avx2_fma: return lstm_kernels_avx2_fma();
            case SimdPath::avx512: return lstm_kernels_avx512();
#else
            // On other builds the vector paths fall through to the scalar table.
            case SimdPath::sse2:
            case SimdPath::avx2_fma:
            case SimdPath::avx512:
#endif
            case SimdPath::scalar:
                break;
        }
    }
    return lstm_kernels_scalar();
}
