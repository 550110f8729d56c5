/*
 * Tests the sigmoid and tanh kernels of each SIMD path, with one instantiation per path, and skips
 * paths the processor cannot run. The checks are: exact results, compared bit for bit with every
 * value in every lane position; NaN propagation; and a dense sweep held to the reference bounds.
 * On the scalar and sse2 paths the sweep must also match the plain arithmetic bit for bit.
 */
#include "ActivationReference.h"
#include "PlainActivations.h"

#include "model/LSTMKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// memcpy moves the bits between float and integer without breaking aliasing rules.
float from_bits (std::uint32_t bits)
{
    float f;
    std::memcpy (&f, &bits, sizeof f);
    return f;
}

std::uint32_t bits_of (float f)
{
    std::uint32_t bits;
    std::memcpy (&bits, &f, sizeof bits);
    return bits;
}

// One input and the result it must give bit for bit.
struct ExactCase
{
    float input;
    float expected;
};

class ActivationPathTest : public ::testing::TestWithParam<SimdPath>
{
protected:
    void SetUp() override
    {
        // A path whose instructions this processor lacks is skipped rather than failed.
        if (! simd_path_supported (GetParam()))
            GTEST_SKIP() << simd_path_name (GetParam()) << " does not run on this processor";
    }

    const LSTMKernels& kernels() const { return lstm_kernels (GetParam()); }

    std::vector<float> sigmoid (const std::vector<float>& in) const
    {
        std::vector<float> out (in.size());
        kernels().sigmoid (in.data(), out.data(), in.size());
        return out;
    }

    std::vector<float> tanh (const std::vector<float>& in) const
    {
        std::vector<float> out (in.size());
        kernels().tanh (in.data(), out.data(), in.size());
        return out;
    }

    // Checks each case bit for bit (signs of zero count), with every value
    // placed once in every lane position.
    template <typename Activation>
    void expect_exact_in_every_lane (const std::vector<ExactCase>& cases, Activation activation, const char* name) const
    {
        std::vector<float> in;
        for (const auto& c : cases)
            in.push_back (c.input);
        // Prepending 0 to 15 zeros puts every case at each position modulo 16, so it lands in
        // every lane of any vector width that divides 16. It also varies the total length, which
        // exercises tail handling.
        for (std::size_t shift = 0; shift < 16; ++shift)
        {
            std::vector<float> shifted (shift, 0.0f);
            shifted.insert (shifted.end(), in.begin(), in.end());
            const std::vector<float> out = activation (shifted);
            for (std::size_t i = 0; i < cases.size(); ++i)
                EXPECT_EQ (bits_of (out[shift + i]), bits_of (cases[i].expected)) << name << "(" << cases[i].input << ")";
        }
    }
};


constexpr float inf = std::numeric_limits<float>::infinity();

// Bit-exact results: signs of zero count.
TEST_P (ActivationPathTest, SigmoidIsExactAtZeroAndSaturatesAtTheLimits)
{
    // Both signed zeros must give exactly 0.5. The listed edge values and everything beyond them
    // must saturate to exactly 1 or 0.
    const std::vector<ExactCase> cases {
        { 0.0f, 0.5f },
        { -0.0f, 0.5f },
        { 88.3762589f, 1.0f },
        { -88.3762589f, 0.0f },
        { 1000.0f, 1.0f },
        { -1000.0f, 0.0f },
        { inf, 1.0f },
        { -inf, 0.0f },
    };
    expect_exact_in_every_lane (
        cases, [this] (const std::vector<float>& in) { return sigmoid (in); }, "sigmoid");
}

TEST_P (ActivationPathTest, TanhIsExactAtZeroSaturatesAndSwitchesBranchAt0625)
{
    // The sign of zero must survive tanh, so an input of -0.0 gives -0.0.
    const std::vector<ExactCase> cases {
        { 0.0f, 0.0f },
        { -0.0f, -0.0f },
        { 44.1881294f, 1.0f },
        { -44.1881294f, -1.0f },
        { 1000.0f, 1.0f },
        { -inf, -1.0f },
        { inf, 1.0f },
        // The exponential form rounds tanh(0.625) one unit above the
        // polynomial, so these two show which branch each value took.
        { 0.625f, from_bits (0x3f0dfa40u) },
        { std::nextafter (0.625f, 0.0f), from_bits (0x3f0dfa3fu) },
        { -0.625f, -from_bits (0x3f0dfa40u) },
    };
    expect_exact_in_every_lane (
        cases, [this] (const std::vector<float>& in) { return tanh (in); }, "tanh");
}

TEST_P (ActivationPathTest, NaNGivesNaN)
{
    // NaNs of both signs sit between finite values. Both must give NaN, and their neighbours must
    // not, so a NaN cannot spill into other lanes.
    const std::vector<float> in { 0.5f, std::numeric_limits<float>::quiet_NaN(), -3.0f, -std::numeric_limits<float>::quiet_NaN() };
    const std::vector<float> s = sigmoid (in);
    const std::vector<float> t = tanh (in);
    EXPECT_TRUE (std::isnan (s[1]) && std::isnan (s[3]));
    EXPECT_TRUE (std::isnan (t[1]) && std::isnan (t[3]));
    EXPECT_FALSE (std::isnan (s[0]) || std::isnan (s[2]) || std::isnan (t[0]) || std::isnan (t[2]));
}

// A dense sweep of the range where the functions are not saturated, the
// edges of each branch and limit, tiny and subnormal arguments.
TEST_P (ActivationPathTest, MeetsTheAccuracyBoundsOverADenseSweep)
{
    std::vector<float> in;
    // Bit patterns from 1e-12 to 100 are taken in steps of 211, each with its negation. That gives
    // roughly 3.7 million inputs.
    for (std::uint32_t bits = bits_of (1.0e-12f); bits <= bits_of (100.0f); bits += 211)
    {
        in.push_back (from_bits (bits));
        in.push_back (-from_bits (bits));
    }
    // Each edge is walked 64 floats toward zero and 64 toward infinity, in both signs. For 1e-40
    // this walk covers subnormals.
    for (const float edge : { 0.625f, 44.1881294f, 88.3762589f, 87.0f, 87.68f, 16.6f, 9.0f, 1.0e-30f, 1.0e-40f })
    {
        float below = edge;
        float above = edge;
        for (int step = 0; step < 64; ++step)
        {
            for (const float value : { below, above })
            {
                in.push_back (value);
                in.push_back (-value);
            }
            below = std::nextafter (below, 0.0f);
            above = std::nextafter (above, inf);
        }
    }
    // Stops the test if the sweep has shrunk far below its intended size.
    ASSERT_GT (in.size(), 1000000u);

    const std::vector<float> s = sigmoid (in);
    const std::vector<float> t = tanh (in);
    // Paths without fused multiply-add evaluate exactly the plain arithmetic.
    const bool unfused = GetParam() == SimdPath::scalar || GetParam() == SimdPath::sse2;
    int failures = 0;
    // Reporting stops after ten failures so that a broken path does not flood the log.
    for (std::size_t i = 0; i < in.size() && failures < 10; ++i)
    {
        const float expected_s = activation_reference::sigmoid (in[i]);
        const float expected_t = activation_reference::tanh (in[i]);
        // Only the unfused paths must equal the plain arithmetic; the other paths are held to the
        // accuracy bounds alone.
        const bool plain = ! unfused
                           || (bits_of (s[i]) == bits_of (plain_activations::sigmoid (in[i]))
                               && bits_of (t[i]) == bits_of (plain_activations::tanh (in[i])));
        if (! plain || ! activation_reference::sigmoid_within_bounds (in[i], s[i], expected_s)
            || ! activation_reference::tanh_within_bounds (in[i], t[i], expected_t))
        {
            ++failures;
            ADD_FAILURE() << std::hexfloat << "a = " << in[i] << ": sigmoid " << s[i] << " (correctly rounded "
                          << expected_s << ", plainly " << plain_activations::sigmoid (in[i]) << "), tanh " << t[i]
                          << " (correctly rounded " << expected_t << ", plainly " << plain_activations::tanh (in[i]) << ")";
        }
    }
}

// Each instantiation is named after its path, so a failure shows which kernel set broke.
INSTANTIATE_TEST_SUITE_P (EveryPath, ActivationPathTest, ::testing::ValuesIn (all_simd_paths),
                          [] (const ::testing::TestParamInfo<SimdPath>& case_info) { return std::string (simd_path_name (case_info.param)); });
} // namespace
