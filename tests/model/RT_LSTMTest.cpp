/*
 * Tests RT_LSTM's processing on each SIMD path the processor runs. The plain network is checked
 * against PyTorch output stored in a fixture, the conditioned one against the double-precision
 * ReferenceNetwork, in-place calls against separate buffers, and every path against the scalar
 * path. Other tests fix the conditioning ramp, the pass-through of an unloaded network, counts of
 * zero or less, NaN staying in the state, which state reset_state clears, and that processing
 * allocates nothing. Networks are loaded with load_network before the tested path is set.
 */
#include "NetworkFixtures.h"

#include "model/RT_LSTM.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
using network_fixtures::load_network;
using network_fixtures::read_json;
using network_fixtures::ReferenceNetwork;

std::vector<float> test_signal (int n)
{
    std::vector<float> signal (static_cast<std::size_t> (n));
    for (int i = 0; i < n; ++i)
        signal[static_cast<std::size_t> (i)] = 0.8f * std::sin (0.037f * static_cast<float> (i)) + 0.3f * std::sin (0.61f * static_cast<float> (i));
    return signal;
}

template <std::size_t N>
bool state_is_zero (const LSTMModel<N>& m)
{
    // A reset must leave hidden and cell state at exactly 0, so the comparison is exact.
    return std::all_of (std::begin (m.hidden_state), std::end (m.hidden_state), [] (float v) { return v == 0.0f; })
           && std::all_of (std::begin (m.cell_state), std::end (m.cell_state), [] (float v) { return v == 0.0f; });
}

class NetworkPathTest : public ::testing::TestWithParam<SimdPath>
{
protected:
    void SetUp() override
    {
        if (! simd_path_supported (GetParam()))
            GTEST_SKIP() << simd_path_name (GetParam()) << " does not run on this processor";
    }

    std::unique_ptr<RT_LSTM> load (const char* name) const
    {
        auto network = load_network (name);
        // The return value is not checked, since SetUp has already skipped paths that cannot run.
        network->set_simd_path (GetParam());
        return network;
    }
};

// The plain network against PyTorch's own LSTM and linear layers, over blocks
// of varying length.
TEST_P (NetworkPathTest, PlainModelMatchesPyTorch)
{
    const auto reference = read_json ("plain_reference.json");
    const auto input = reference.at ("input").get<std::vector<float>>();
    const auto expected = reference.at ("output").get<std::vector<double>>();
    ASSERT_GE (input.size(), 4000u);
    ASSERT_EQ (input.size(), expected.size());

    auto network = load ("plain_model.json");
    std::vector<float> output (input.size());
    // The block sizes cycle so that state must carry across block boundaries of many lengths; the
    // last block shrinks to what remains.
    const int block_sizes[] = { 1, 7, 64, 256, 1000 };
    std::size_t done = 0;
    for (std::size_t b = 0; done < input.size(); ++b)
    {
        const int n = std::min (block_sizes[b % 5], static_cast<int> (input.size() - done));
        network->process (input.data() + done, output.data() + done, n);
        done += static_cast<std::size_t> (n);
    }

    double largest = 0.0;
    for (std::size_t i = 0; i < input.size(); ++i)
        largest = std::max (largest, std::fabs (output[i] - expected[i]));
    // The largest absolute difference from PyTorch, taken in double over all samples, must stay
    // below 1e-5.
    EXPECT_LT (largest, 1e-5);
}

// The conditioned network against a double-precision reference fed with the
// conditioning ramp: from 0 on the first call, across each block whose
// value changed, constant otherwise.
TEST_P (NetworkPathTest, ConditionedModelMatchesDoublePrecisionReference)
{
    const auto model = read_json ("conditioned_model.json");
    ReferenceNetwork reference (model);
    auto network = load ("conditioned_model.json");

    const std::vector<float> input = test_signal (3000);
    const struct
    {
        float param;
        int n;
    } blocks[] = { { 0.25f, 4 }, { 0.25f, 96 }, { -0.5f, 300 }, { -0.5f, 100 }, { 0.9f, 1 }, { 0.1f, 499 }, { 0.1f, 1000 }, { 0.6f, 1000 } };
    std::vector<float> output (input.size());
    double previous = 0.0;
    double largest = 0.0;
    std::size_t done = 0;
    for (const auto& block : blocks)
    {
        network->process (input.data() + done, block.param, output.data() + done, block.n);
        for (int i = 0; i < block.n; ++i, ++done)
        {
            // A block that repeats the previous value is held constant; otherwise the value ramps
            // linearly and reaches the new one on the block's last sample. From 0.25 to -0.5 over
            // 300 samples it steps by -0.0025 and reaches -0.5 at i = 299.
            const double p = block.param == previous ? block.param : previous + (i + 1) * (block.param - previous) / block.n;
            // The reference advances one sample per call and so stays in step with the network's
            // output index.
            largest = std::max (largest, std::fabs (output[done] - reference.step ({ input[done], p })));
        }
        previous = block.param;
    }
    ASSERT_EQ (done, input.size());
    EXPECT_LT (largest, 1e-5);
}

TEST_P (NetworkPathTest, InPlaceEqualsSeparateBuffers)
{
    auto plain = load ("plain_model.json");
    auto conditioned = load ("conditioned_model.json");
    // The copies come before any processing, so the in-place and the separate-buffer runs start
    // from the same state and must give equal results.
    auto plain_copy = std::make_unique<RT_LSTM> (*plain);
    auto conditioned_copy = std::make_unique<RT_LSTM> (*conditioned);

    const std::vector<float> input = test_signal (512);
    std::vector<float> separate (input.size());
    std::vector<float> in_place = input;
    plain->process (input.data(), separate.data(), 512);
    plain_copy->process (in_place.data(), in_place.data(), 512);
    EXPECT_EQ (separate, in_place);

    in_place = input;
    // 0.7 on a fresh conditioned network also starts a ramp from 0, so the in-place case covers
    // ramping too.
    conditioned->process (input.data(), 0.7f, separate.data(), 512);
    conditioned_copy->process (in_place.data(), 0.7f, in_place.data(), 512);
    EXPECT_EQ (separate, in_place);
}

INSTANTIATE_TEST_SUITE_P (EveryPath, NetworkPathTest, ::testing::ValuesIn (all_simd_paths),
                          [] (const ::testing::TestParamInfo<SimdPath>& case_info) { return std::string (simd_path_name (case_info.param)); });

// Every path the processor runs, against the scalar path, on the reference
// signal: they differ only by rounding.
TEST (NetworkPaths, AgreeWithTheScalarPath)
{
    const auto input = read_json ("plain_reference.json").at ("input").get<std::vector<float>>();
    ASSERT_FALSE (input.empty());
    auto scalar = load_network ("plain_model.json");
    scalar->set_simd_path (SimdPath::scalar);
    std::vector<float> expected (input.size());
    // The scalar path's run of the whole reference input in one call is the baseline.
    scalar->process (input.data(), expected.data(), static_cast<int> (input.size()));

    for (const SimdPath path : all_simd_paths)
    {
        auto network = load_network ("plain_model.json");
        // Paths that set_simd_path refuses are skipped; each other path must stay within 2e-6 of
        // the scalar result.
        if (! network->set_simd_path (path))
            continue;
        std::vector<float> output (input.size());
        network->process (input.data(), output.data(), static_cast<int> (input.size()));
        double largest = 0.0;
        for (std::size_t i = 0; i < input.size(); ++i)
            largest = std::max (largest, static_cast<double> (std::fabs (output[i] - expected[i])));
        EXPECT_LT (largest, 2e-6) << simd_path_name (path);
    }
}

TEST (RT_LSTM, FreshNetworkPassesItsInputThrough)
{
    auto network = std::make_unique<RT_LSTM>();
    const std::vector<float> input = test_signal (300);
    std::vector<float> output (input.size());
    network->process (input.data(), output.data(), 300);
    // With all-zero weights the network's own part is zero, and the input, added back as in
    // ReferenceNetwork::step, comes out unchanged.
    EXPECT_EQ (output, input);
    network->process (input.data(), 0.3f, output.data(), 300);
    EXPECT_EQ (output, input);
}

TEST (RT_LSTM, CountsOfZeroOrLessChangeNothingButTheConditioningValue)
{
    auto network = load_network ("conditioned_model.json");
    // Loading the plain model last leaves input_size 1 with both networks filled, and the two
    // calls below make both states non-zero.
    network->load_json (network_fixtures::path ("plain_model.json").c_str());
    const std::vector<float> input = test_signal (64);
    std::vector<float> output (64);
    network->process (input.data(), output.data(), 64);
    network->process (input.data(), 0.5f, output.data(), 64);
    const auto before = std::make_unique<RT_LSTM> (*network);

    std::vector<float> untouched (64, 123.0f);
    // Counts 0, -1 and -64 leave the output buffer and the plain state untouched.
    for (const int n : { 0, -1, -64 })
        network->process (input.data(), untouched.data(), n);
    EXPECT_EQ (untouched, std::vector<float> (64, 123.0f));
    EXPECT_TRUE (network_fixtures::same_state (network->plain_model, before->plain_model));

    // An empty conditioned call still stores 0.75 as the last value, without touching state or the
    // ramp flag.
    network->process (input.data(), 0.75f, untouched.data(), 0);
    EXPECT_EQ (untouched, std::vector<float> (64, 123.0f));
    EXPECT_EQ (network->prev_param, 0.75f);
    EXPECT_TRUE (network_fixtures::same_state (network->conditioned_model, before->conditioned_model));
    EXPECT_EQ (network->param_ramping, before->param_ramping);

    // The same value again does not ramp: the empty call already took it.
    network->process (input.data(), 0.75f, output.data(), 64);
    EXPECT_FALSE (network->param_ramping);
    EXPECT_EQ (network->param_step, before->param_step);
    // conditioned_input[1] carries the conditioning value fed to the network.
    EXPECT_EQ (network->conditioned_input[1], 0.75f);
}

// The first call ramps from 0: 0.0625, 0.125, 0.1875, 0.25. The next call
// with the same value feeds exactly 0.25 to every sample.
TEST (RT_LSTM, FirstConditionedCallRampsUpFromZero)
{
    auto network = load_network ("conditioned_model.json");
    ReferenceNetwork reference (read_json ("conditioned_model.json"));
    ReferenceNetwork without_ramp (read_json ("conditioned_model.json"));
    const std::vector<float> input { 0.3f, -0.2f, 0.5f, 0.1f, 0.2f, -0.4f };
    std::vector<float> output (input.size());

    // From 0 to 0.25 over 4 samples gives a step of 0.0625. Afterwards conditioned_input holds the
    // last sample, 0.1, and the final value 0.25, and the ramp flag stays set until a call repeats
    // the value.
    network->process (input.data(), 0.25f, output.data(), 4);
    EXPECT_TRUE (network->param_ramping);
    EXPECT_EQ (network->param_step, 0.0625f);
    EXPECT_EQ (network->conditioned_input[0], 0.1f);
    EXPECT_EQ (network->conditioned_input[1], 0.25f);
    const double ramp[] = { 0.0625, 0.125, 0.1875, 0.25 };
    double ramp_error = 0.0;
    double constant_error = 0.0;
    for (std::size_t i = 0; i < 4; ++i)
    {
        ramp_error = std::max (ramp_error, std::fabs (output[i] - reference.step ({ input[i], ramp[i] })));
        constant_error = std::max (constant_error, std::fabs (output[i] - without_ramp.step ({ input[i], 0.25 })));
    }
    EXPECT_LT (ramp_error, 1e-6);
    // The reference held at 0.25 must differ by more than 1e-3, otherwise this test could not tell
    // a ramp from a constant value.
    EXPECT_GT (constant_error, 1e-3) << "the fixture must make the conditioning value visible";

    // The same value again: no ramp, and each sample gets exactly 0.25, continuing the reference
    // from sample 4.
    network->process (input.data() + 4, 0.25f, output.data() + 4, 2);
    EXPECT_FALSE (network->param_ramping);
    for (std::size_t i = 4; i < 6; ++i)
        EXPECT_NEAR (output[i], reference.step ({ input[i], 0.25 }), 1e-6);
}

TEST (RT_LSTM, NaNStaysInTheStateUntilReset)
{
    auto network = load_network ("plain_model.json");
    std::vector<float> input = test_signal (32);
    input[5] = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> output (32);
    network->process (input.data(), output.data(), 32);
    EXPECT_FALSE (std::isnan (output[4]));
    // The NaN at sample 5 reaches the state, so outputs 5 to 31 are all NaN while output 4 is not.
    EXPECT_TRUE (std::all_of (output.begin() + 5, output.end(), [] (float v) { return std::isnan (v); }));

    // reset_state clears the NaN state; with the NaN input replaced, the whole run is finite
    // again.
    network->reset_state();
    input[5] = 0.0f;
    network->process (input.data(), output.data(), 32);
    EXPECT_TRUE (std::none_of (output.begin(), output.end(), [] (float v) { return std::isnan (v); }));

    // A NaN conditioning value makes the next call ramp from NaN.
    auto conditioned = load_network ("conditioned_model.json");
    conditioned->process (input.data(), std::numeric_limits<float>::quiet_NaN(), output.data(), 32);
    // The ramp from 0 towards NaN is NaN from its first step, so the first output is already NaN.
    EXPECT_TRUE (std::isnan (output[0]));
    conditioned->process (input.data(), 0.5f, output.data(), 32);
    // NaN never equals 0.5, so the next call ramps, and conditioned_input stays NaN.
    EXPECT_TRUE (conditioned->param_ramping);
    EXPECT_TRUE (std::isnan (conditioned->conditioned_input[1]));
}

// An input_size forced onto the network, and whether reset_state must then clear the plain state
// instead of the conditioned one.
struct ResetCase
{
    int input_size;
    bool clears_plain;
};

class ResetStateTest : public ::testing::TestWithParam<ResetCase>
{
};

TEST_P (ResetStateTest, ClearsOnlyTheNetworkThatInputSizeSelects)
{
    auto network = load_network ("plain_model.json");
    network->load_json (network_fixtures::path ("conditioned_model.json").c_str());
    const std::vector<float> input = test_signal (16);
    std::vector<float> output (16);
    network->process (input.data(), output.data(), 16);
    network->process (input.data(), 0.4f, output.data(), 16);
    const auto before = std::make_unique<RT_LSTM> (*network);
    ASSERT_FALSE (state_is_zero (network->plain_model));
    ASSERT_FALSE (state_is_zero (network->conditioned_model));

    // input_size is set directly, values 0 and 3 included. Only 1 clears the plain state; 2, 0 and
    // 3 clear the conditioned one, and the other state must stay bit for bit as it was.
    network->input_size = GetParam().input_size;
    network->reset_state();
    EXPECT_EQ (state_is_zero (network->plain_model), GetParam().clears_plain);
    EXPECT_EQ (network_fixtures::same_state (network->plain_model, before->plain_model), ! GetParam().clears_plain);
    EXPECT_EQ (state_is_zero (network->conditioned_model), ! GetParam().clears_plain);
    EXPECT_EQ (network_fixtures::same_state (network->conditioned_model, before->conditioned_model), GetParam().clears_plain);
    // reset_state leaves the last conditioning value and the weights as they were.
    EXPECT_EQ (network->prev_param, 0.4f);
    EXPECT_EQ (std::memcmp (network->plain_model.recurrent_weights, before->plain_model.recurrent_weights,
                            sizeof network->plain_model.recurrent_weights),
               0);
}

INSTANTIATE_TEST_SUITE_P (InputSizes, ResetStateTest,
                          ::testing::Values (ResetCase { 1, true }, ResetCase { 2, false }, ResetCase { 0, false },
                                             ResetCase { 3, false }),
                          [] (const ::testing::TestParamInfo<ResetCase>& case_info) {
                              return "InputSize" + std::to_string (case_info.param.input_size);
                          });

TEST (RT_LSTM, ProcessingAllocatesNothing)
{
    auto network = load_network ("plain_model.json");
    network->load_json (network_fixtures::path ("conditioned_model.json").c_str());
    const std::vector<float> input = test_signal (256);
    std::vector<float> output (256);
    // The count covers only the loop: plain and in-place conditioned processing, values that
    // change each block and so start ramps, and reset_state, eight times over.
    const AllocationCounter::Scope scope;
    for (int block = 0; block < 8; ++block)
    {
        network->process (input.data(), output.data(), 256);
        network->process (output.data(), 0.1f * static_cast<float> (block), output.data(), 256);
        network->reset_state();
    }
    EXPECT_EQ (scope.allocations(), 0);
}
} // namespace
