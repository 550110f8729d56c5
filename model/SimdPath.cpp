/*
 * Reports whether each instruction-set path can run here and picks the widest one that can. On
 * x86-64 builds SSE2 is treated as present, and AVX2 with FMA and AVX-512 are checked with the
 * compiler's CPU-feature builtins; other builds offer only the scalar path.
 */
#include "model/SimdPath.h"

#include <initializer_list>

#if defined(__x86_64__) || defined(_M_X64)
#define ZENTRILE_X86_64 1
#endif

bool simd_path_supported (SimdPath path) noexcept
{
    switch (path)
    {
        case SimdPath::scalar:
            return true;
#if ZENTRILE_X86_64
        case SimdPath::sse2:
            return true;
        case SimdPath::avx2_fma:
            // The CPU model must be initialised before __builtin_cpu_supports is queried.
            __builtin_cpu_init();
            return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
        case SimdPath::avx512:
            __builtin_cpu_init();
            // The AVX-512 path also needs AVX2 and FMA.
            return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
        case SimdPath::sse2:
        case SimdPath::avx2_fma:
        case SimdPath::avx512:
            return false;
#endif
    }
    // Reached only for a value outside the enumerators.
    return false;
}

SimdPath best_simd_path() noexcept
{
    // Tried widest first, so the first supported path is the widest.
    for (const SimdPath path : { SimdPath::avx512, SimdPath::avx2_fma, SimdPath::sse2 })
        if (simd_path_supported (path))
            return path;
    return SimdPath::scalar;
}

const char* simd_path_name (SimdPath path) noexcept
{
    switch (path)
    {
        case SimdPath::scalar: return "scalar";
        case SimdPath::sse2: return "sse2";
        case SimdPath::avx2_fma: return "avx2_fma";
        case SimdPath::avx512: return "avx512";
    }
    return "unknown";
}
