#pragma once

// The instruction-set paths the network's kernels are built for. The scalar
// path runs everywhere; the others only on x86-64 processors that have them.
enum class SimdPath : int
{
    scalar,
    sse2,     // 4 floats per vector, baseline x86-64
    avx2_fma, // 8 floats per vector, fused multiply-add
    avx512    // 16 floats per vector
};

inline constexpr SimdPath all_simd_paths[] = { SimdPath::scalar, SimdPath::sse2,
                                               SimdPath::avx2_fma, SimdPath::avx512 };

// True when this build contains the path and the processor and operating
// system can run it.
bool simd_path_supported (SimdPath path) noexcept;

// The widest supported path.
SimdPath best_simd_path() noexcept;

const char* simd_path_name (SimdPath path) noexcept;
