// RT_LSTM::process_pair against two networks each run on its own: the same
// outputs and states, bit for bit, on every path this processor runs.

#include "NetworkFixtures.h"

#include "model/ModelLoader.h"
#include "model/RT_LSTM.h"
#include "processor/ModelResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// Two channels that differ in level, content and phase.
std::vector<float> channel_signal (int n, int channel)
{
    std::vector<float> signal (static_cast<std::size_t> (n));
    // Channel 0 takes twice the slow component's level of channel 1. Channel 1 also shifts that
    // component by 1 radian and runs its fast one at 0.57 against 0.37 per sample, so the two
    // networks of a pair see clearly different inputs.
    const float scale = channel == 0 ? 0.9f : 0.45f;
    for (int i = 0; i < n; ++i)
    {
        const auto t = static_cast<float> (i);
        signal[static_cast<std::size_t> (i)] = scale * std::sin (0.021f * t + static_cast<float> (channel))
                                               + 0.25f * std::sin ((0.37f + 0.2f * static_cast<float> (channel)) * t);
    }
    return signal;
}

bool same_bits (const std::vector<float>& a, const std::vector<float>& b)
{
    // Compares bit patterns: NaNs of equal bits match and 0.0 differs from -0.0, which float
    // equality would not give.
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

ParsedModel shipped_model (int position)
{
    // position indexes ModelResources::all() in its order, and the embedded bytes are parsed by
    // pointer and size.
    const auto& resource = ModelResources::all()[static_cast<std::size_t> (position)];
    return read_model_data (resource.data, resource.size);
}

// Four networks on one path: a pair and, for each of its channels, a network
// run on its own. Every load goes to all four from one parse, after a reset of
// their state, as the processor does it.
struct Networks
{
    // All four networks run the same path, so any difference comes from pairing alone. Paths the
    // processor cannot run never get here, since SetUp skips them.
    explicit Networks (SimdPath path)
    {
        for (auto* network : { &pair_left, &pair_right, &left, &right })
        {
            *network = std::make_unique<RT_LSTM>();
            (*network)->set_simd_path (path);
        }
    }

    // Each network gets the same calls in the same order, so whatever reset_state and load_model
    // leave behind is the same for the pair and for the single networks.
    void load (const ParsedModel& model)
    {
        for (auto* network : { &pair_left, &pair_right, &left, &right })
        {
            (*network)->reset_state();
            (*network)->load_model (model);
        }
    }

    std::unique_ptr<RT_LSTM> pair_left, pair_right, left, right;
};

// Runs both ways over the signals in blocks of `block_size`, the pair in
// place as the processor calls it; `conditioned` feeds a conditioning value
// that changes every third block.
void run_both_ways (Networks& networks, const std::vector<float>& in_left, const std::vector<float>& in_right,
                    int block_size, bool conditioned, std::vector<float>& pair_out_left, std::vector<float>& pair_out_right,
                    std::vector<float>& out_left, std::vector<float>& out_right)
{
    // The pair runs in place: its outputs start as copies of the inputs and are overwritten block
    // by block, while the single networks write to separate zeroed buffers.
    pair_out_left = in_left;
    pair_out_right = in_right;
    out_left.assign (in_left.size(), 0.0f);
    out_right.assign (in_right.size(), 0.0f);
    const int total = static_cast<int> (in_left.size());
    for (int start = 0, block = 0; start < total; start += block_size, ++block)
    {
        // The last block may be short: 1200 samples in blocks of 512 give 512, 512 and 176.
        const int n = std::min (block_size, total - start);
        const auto at = static_cast<std::size_t> (start);
        if (conditioned)
        {
            // Blocks 0 to 2 get 0, blocks 3 to 5 get 0.1, and so on up to 0.4; block 15 wraps back
            // to 0. With a block size of 1 the value changes every third sample, so ramps are
            // short and frequent.
            const float param = 0.1f * static_cast<float> ((block / 3) % 5);
            // Input and output pointers are the same, as in the processor's in-place call.
            RT_LSTM::process_pair (*networks.pair_left, *networks.pair_right, &pair_out_left[at], &pair_out_right[at], param,
                                   &pair_out_left[at], &pair_out_right[at], n);
            networks.left->process (&in_left[at], param, &out_left[at], n);
            networks.right->process (&in_right[at], param, &out_right[at], n);
        }
        else
        {
            RT_LSTM::process_pair (*networks.pair_left, *networks.pair_right, &pair_out_left[at], &pair_out_right[at],
                                   &pair_out_left[at], &pair_out_right[at], n);
            networks.left->process (&in_left[at], &out_left[at], n);
            networks.right->process (&in_right[at], &out_right[at], n);
        }
    }
}

class NetworkPairTest : public ::testing::TestWithParam<std::tuple<SimdPath, int>>
{
protected:
    void SetUp() override
    {
        // A path the processor cannot execute is skipped rather than failed.
        if (! simd_path_supported (path()))
            GTEST_SKIP() << simd_path_name (path()) << " does not run on this processor";
    }

    SimdPath path() const { return std::get<0> (GetParam()); }
    int block_size() const { return std::get<1> (GetParam()); }
};

// The five shipped models one after the other, 1200 samples each, with a
// model switch between them that keeps both ways in step.
TEST_P (NetworkPairTest, ShippedModelsMatchTwoSingleNetworksAcrossModelSwitches)
{
    Networks networks (path());
    const std::vector<float> in_left = channel_signal (1200, 0);
    const std::vector<float> in_right = channel_signal (1200, 1);
    std::vector<float> pair_left, pair_right, left, right;

    // Models load in turn into the same networks, so each run after the first starts from what the
    // switch leaves, and both ways must handle that alike.
    for (int position = 0; position < ModelResources::count; ++position)
    {
        networks.load (shipped_model (position));
        run_both_ways (networks, in_left, in_right, block_size(), false, pair_left, pair_right, left, right);
        // If both channels gave the same output, a pair that swapped or mixed its channels could
        // still pass.
        ASSERT_NE (left, right) << "the channels must differ";
        EXPECT_TRUE (same_bits (pair_left, left)) << "left, boost position " << position;
        EXPECT_TRUE (same_bits (pair_right, right)) << "right, boost position " << position;
        // State is checked as well as output, since the next switch and the next run start from
        // it.
        EXPECT_TRUE (network_fixtures::same_state (networks.pair_left->plain_model, networks.left->plain_model)) << position;
        EXPECT_TRUE (network_fixtures::same_state (networks.pair_right->plain_model, networks.right->plain_model)) << position;
    }
}

TEST_P (NetworkPairTest, ConditionedModelMatchesTwoSingleNetworks)
{
    Networks networks (path());
    // One parse of the fixture loads all four networks.
    networks.load (read_model_file (network_fixtures::path ("conditioned_model.json").c_str()));
    const std::vector<float> in_left = channel_signal (1500, 0);
    const std::vector<float> in_right = channel_signal (1500, 1);
    std::vector<float> pair_left, pair_right, left, right;

    run_both_ways (networks, in_left, in_right, block_size(), true, pair_left, pair_right, left, right);
    EXPECT_TRUE (same_bits (pair_left, left));
    EXPECT_TRUE (same_bits (pair_right, right));
    EXPECT_TRUE (network_fixtures::same_state (networks.pair_left->conditioned_model, networks.left->conditioned_model));
    EXPECT_TRUE (network_fixtures::same_state (networks.pair_right->conditioned_model, networks.right->conditioned_model));
    // The ramp bookkeeping must match too: the last conditioning value, the step per sample,
    // whether a ramp is running and the conditioned input vector.
    EXPECT_EQ (networks.pair_left->prev_param, networks.left->prev_param);
    EXPECT_EQ (networks.pair_right->param_step, networks.right->param_step);
    EXPECT_EQ (networks.pair_right->param_ramping, networks.right->param_ramping);
    EXPECT_EQ (std::memcmp (networks.pair_right->conditioned_input, networks.right->conditioned_input,
                            sizeof networks.right->conditioned_input),
               0);
}

// Values at and beyond the activations' limits on one channel, ordinary ones
// on the other: the pair takes tanh without branches, which must not change
// a single bit, NaN and infinities included.
TEST_P (NetworkPairTest, ExtremeInputOnOneChannelMatchesTwoSingleNetworks)
{
    Networks networks (path());
    networks.load (shipped_model (2));
    std::vector<float> in_left = channel_signal (600, 0);
    const std::vector<float> in_right = channel_signal (600, 1);
    // Zeros of both signs, a tiny value and one in the denormal range, values either side of the
    // 0.625 branch point of PlainActivations.h's tanh, values near and past its exp limit, a large
    // negative value, the float maximum and negative infinity. They sit 20 samples apart from
    // sample 100 on, with the last at 320.
    const float extremes[] = { 0.0f, -0.0f, 1e-30f, -1e-38f, 0.625f, -0.62499994f, 30.0f, -44.2f, 88.5f, -1e6f,
                               std::numeric_limits<float>::max(), -std::numeric_limits<float>::infinity() };
    for (std::size_t i = 0; i < std::size (extremes); ++i)
        in_left[100 + 20 * i] = extremes[i];
    // Once the NaN at sample 450 enters the left state, the left output stays NaN to the end,
    // while the right channel, sharing each pair call, must stay finite.
    in_left[450] = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> pair_left, pair_right, left, right;

    run_both_ways (networks, in_left, in_right, block_size(), false, pair_left, pair_right, left, right);
    EXPECT_TRUE (same_bits (pair_left, left));
    EXPECT_TRUE (same_bits (pair_right, right));
    EXPECT_TRUE (std::isnan (pair_left.back()));
    EXPECT_TRUE (std::isfinite (pair_right.back()));
}

INSTANTIATE_TEST_SUITE_P (EveryPathAndBlockSize, NetworkPairTest,
                          ::testing::Combine (::testing::ValuesIn (all_simd_paths), ::testing::Values (1, 7, 512)),
                          [] (const ::testing::TestParamInfo<std::tuple<SimdPath, int>>& case_info) {
                              // Names the case after the path and the block size, as in a name
                              // ending in "_block7".
                              return std::string (simd_path_name (std::get<0> (case_info.param))) + "_block"
                                     + std::to_string (std::get<1> (case_info.param));
                          });

// Networks set to different paths each keep their own path's results.
TEST (NetworkPair, NetworksOnDifferentPathsEachRunTheirOwn)
{
    const ParsedModel model = shipped_model (0);
    RT_LSTM pair_left, pair_right, left, right;
    for (auto* network : { &pair_left, &pair_right, &left, &right })
        network->load_model (model);
    // Only the right networks move to the scalar path, and the left ones keep a fresh network's
    // path. One pair call thus spans two paths, and each channel must match its single network on
    // the same path.
    ASSERT_TRUE (pair_right.set_simd_path (SimdPath::scalar));
    ASSERT_TRUE (right.set_simd_path (SimdPath::scalar));

    const std::vector<float> in_left = channel_signal (300, 0);
    const std::vector<float> in_right = channel_signal (300, 1);
    std::vector<float> pair_out_left (300), pair_out_right (300), out_left (300), out_right (300);
    RT_LSTM::process_pair (pair_left, pair_right, in_left.data(), in_right.data(), pair_out_left.data(),
                           pair_out_right.data(), 300);
    left.process (in_left.data(), out_left.data(), 300);
    right.process (in_right.data(), out_right.data(), 300);
    EXPECT_TRUE (same_bits (pair_out_left, out_left));
    EXPECT_TRUE (same_bits (pair_out_right, out_right));
}

// Counts of zero or less run nothing; the conditioned form still takes the
// new value, as process does.
TEST (NetworkPair, CountsOfZeroOrLessOnlyTakeTheConditioningValue)
{
    const auto model = read_model_file (network_fixtures::path ("conditioned_model.json").c_str());
    RT_LSTM left, right;
    left.load_model (model);
    right.load_model (model);
    std::vector<float> untouched (8, 123.0f);
    const std::vector<float> in (8, 0.5f);
    // Counts 0 and -3, each in the plain and the conditioned form: no output is written and no
    // state advances, yet the conditioned call records 0.3 as the last value.
    for (const int n : { 0, -3 })
    {
        RT_LSTM::process_pair (left, right, in.data(), in.data(), untouched.data(), untouched.data(), n);
        RT_LSTM::process_pair (left, right, in.data(), in.data(), 0.3f, untouched.data(), untouched.data(), n);
    }
    EXPECT_EQ (untouched, std::vector<float> (8, 123.0f));
    EXPECT_EQ (left.prev_param, 0.3f);
    EXPECT_EQ (right.prev_param, 0.3f);
    // A fresh network's state is the reference for a state that nothing advanced.
    const RT_LSTM fresh;
    EXPECT_TRUE (network_fixtures::same_state (left.conditioned_model, fresh.conditioned_model));
    EXPECT_TRUE (network_fixtures::same_state (right.plain_model, fresh.plain_model));
}
} // namespace
