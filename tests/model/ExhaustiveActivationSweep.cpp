// Runs sigmoid and tanh of every path this processor supports over every
// float and checks each result against the correctly rounded value: sigmoid
// within 2 ulp (where that value is a normal float), tanh within 1 ulp, both
// never more than 6.0e-8 away. Paths without fused multiply-add must also
// match the plain arithmetic bit for bit. Exits non-zero on failures.

#include "ActivationReference.h"
#include "PlainActivations.h"

#include "model/LSTMKernels.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
constexpr std::uint64_t all_floats = std::uint64_t { 1 } << 32;
constexpr std::uint64_t chunk = std::uint64_t { 1 } << 16;

std::atomic<std::uint64_t> next_chunk { 0 };
std::atomic<long> failures { 0 };

bool same_bits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

void worker (const std::vector<SimdPath>& paths)
{
    std::vector<float> in (chunk), s (chunk), t (chunk), expected_s (chunk), expected_t (chunk);
    for (;;)
    {
        const std::uint64_t first = next_chunk.fetch_add (chunk);
        if (first >= all_floats)
            return;
        for (std::uint64_t i = 0; i < chunk; ++i)
        {
            const auto bits = static_cast<std::uint32_t> (first + i);
            std::memcpy (&in[i], &bits, sizeof bits);
            expected_s[i] = activation_reference::sigmoid (in[i]);
            expected_t[i] = activation_reference::tanh (in[i]);
        }
        for (const SimdPath path : paths)
        {
            lstm_kernels (path).sigmoid (in.data(), s.data(), chunk);
            lstm_kernels (path).tanh (in.data(), t.data(), chunk);
            for (std::size_t i = 0; i < chunk; ++i)
            {
                const bool unfused = path == SimdPath::scalar || path == SimdPath::sse2;
                const bool plain = ! unfused || std::isnan (in[i])
                                   || (same_bits (s[i], plain_activations::sigmoid (in[i]))
                                       && same_bits (t[i], plain_activations::tanh (in[i])));
                if (plain && activation_reference::sigmoid_within_bounds (in[i], s[i], expected_s[i])
                    && activation_reference::tanh_within_bounds (in[i], t[i], expected_t[i]))
                    continue;
                if (failures.fetch_add (1) < 20)
                    std::printf ("%s: a = %a: sigmoid %a (correctly rounded %a), tanh %a (correctly rounded %a)\n",
                                 simd_path_name (path), static_cast<double> (in[i]), static_cast<double> (s[i]),
                                 static_cast<double> (expected_s[i]), static_cast<double> (t[i]),
                                 static_cast<double> (expected_t[i]));
            }
        }
    }
}
} // namespace

int main()
{
    std::vector<SimdPath> paths;
    for (const SimdPath path : all_simd_paths)
        if (simd_path_supported (path))
            paths.push_back (path);

    // The sweep shares the machine: at most four threads.
    const unsigned count = std::clamp (std::thread::hardware_concurrency() / 2, 1u, 4u);
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < count; ++i)
        threads.emplace_back (worker, std::cref (paths));
    for (auto& thread : threads)
        thread.join();

    std::printf ("%zu paths, every float: %ld failures\n", paths.size(), failures.load());
    return failures.load() == 0 ? 0 : 1;
}
