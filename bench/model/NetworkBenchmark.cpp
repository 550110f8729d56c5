// ns per sample of RT_LSTM::process (plain model) on every kernel path this
// processor supports, of RT_LSTM::process_pair (two networks, per channel
// sample) on the same paths, and of the scalar yardstick, over blocks of 64,
// 256 and 1024 samples. Counters: per_sample (seconds per sample, per channel
// for the pair) and rtf, the share of one core that one stereo instance at
// 48 kHz needs. RT_LSTM_pair_vs_single compares the two within one benchmark.

#include "ScalarYardstick.h"

#include "model/ModelLoader.h"
#include "model/RT_LSTM.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
const std::string model_path = std::string (ZENTRILE_NETWORK_FIXTURES) + "/plain_model.json";

std::vector<float> signal (std::size_t n)
{
    std::vector<float> samples (n);
    for (std::size_t i = 0; i < n; ++i)
        samples[i] = 0.7f * std::sin (0.0144f * static_cast<float> (i)) + 0.2f * std::sin (0.31f * static_cast<float> (i));
    return samples;
}

void set_counters (benchmark::State& state, int channels = 1)
{
    const auto samples = static_cast<double> (state.iterations() * state.range (0) * channels);
    state.counters["per_sample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Two channels at 48 kHz: 96000 samples per second of audio.
    state.counters["rtf"] = benchmark::Counter (samples / 96000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Networks on `path`, all loaded from one parse of the model file, as the
// processor loads its two.
std::vector<std::unique_ptr<RT_LSTM>> networks_on (SimdPath path, int count)
{
    const ParsedModel model = read_model_file (model_path.c_str());
    std::vector<std::unique_ptr<RT_LSTM>> networks;
    for (int i = 0; i < count; ++i)
    {
        networks.push_back (std::make_unique<RT_LSTM>());
        networks.back()->load_model (model);
        networks.back()->set_simd_path (path);
    }
    return networks;
}

// The right channel: the left one backwards.
std::vector<float> reversed (std::vector<float> samples)
{
    std::reverse (samples.begin(), samples.end());
    return samples;
}

void network (benchmark::State& state, SimdPath path)
{
    if (! simd_path_supported (path))
    {
        state.SkipWithError ("this processor lacks the path");
        return;
    }
    auto lstm = std::make_unique<RT_LSTM>();
    lstm->load_json (model_path.c_str());
    lstm->set_simd_path (path);
    const auto n = static_cast<int> (state.range (0));
    const std::vector<float> in = signal (static_cast<std::size_t> (n));
    std::vector<float> out (in.size());
    for (auto _ : state)
    {
        lstm->process (in.data(), out.data(), n);
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    }
    set_counters (state);
}

void network_pair (benchmark::State& state, SimdPath path)
{
    if (! simd_path_supported (path))
    {
        state.SkipWithError ("this processor lacks the path");
        return;
    }
    const auto networks = networks_on (path, 2);
    RT_LSTM& left = *networks[0];
    RT_LSTM& right = *networks[1];
    const auto n = static_cast<int> (state.range (0));
    const std::vector<float> in_left = signal (static_cast<std::size_t> (n));
    const std::vector<float> in_right = reversed (in_left);
    std::vector<float> out_left (in_left.size()), out_right (in_right.size());
    for (auto _ : state)
    {
        RT_LSTM::process_pair (left, right, in_left.data(), in_right.data(), out_left.data(), out_right.data(), n);
        benchmark::DoNotOptimize (out_left.data());
        benchmark::DoNotOptimize (out_right.data());
        benchmark::ClobberMemory();
    }
    set_counters (state, 2);
}

// The pair against two networks each run on its own, alternating block by
// block within one benchmark, so that a busy machine weighs on both alike.
// Counters: single and pair (seconds per channel sample, medians over the
// blocks) and ratio (the median of pair / single per block).
void pair_against_single (benchmark::State& state, SimdPath path)
{
    if (! simd_path_supported (path))
    {
        state.SkipWithError ("this processor lacks the path");
        return;
    }
    const auto networks = networks_on (path, 4);
    const auto n = static_cast<int> (state.range (0));
    const std::vector<float> in_left = signal (static_cast<std::size_t> (n));
    const std::vector<float> in_right = reversed (in_left);
    std::vector<float> out_left (in_left.size()), out_right (in_right.size());

    using clock = std::chrono::steady_clock;
    std::vector<double> single, pair, ratio;
    for (auto _ : state)
    {
        const auto start = clock::now();
        networks[0]->process (in_left.data(), out_left.data(), n);
        networks[1]->process (in_right.data(), out_right.data(), n);
        benchmark::ClobberMemory();
        const auto middle = clock::now();
        RT_LSTM::process_pair (*networks[2], *networks[3], in_left.data(), in_right.data(), out_left.data(),
                               out_right.data(), n);
        benchmark::ClobberMemory();
        const auto end = clock::now();
        single.push_back (std::chrono::duration<double> (middle - start).count() / (2.0 * n));
        pair.push_back (std::chrono::duration<double> (end - middle).count() / (2.0 * n));
        ratio.push_back (pair.back() / single.back());
    }
    const auto median = [] (std::vector<double>& values) {
        std::nth_element (values.begin(), values.begin() + static_cast<std::ptrdiff_t> (values.size() / 2), values.end());
        return values[values.size() / 2];
    };
    state.counters["single"] = median (single);
    state.counters["pair"] = median (pair);
    state.counters["ratio"] = median (ratio);
}

ScalarYardstick make_yardstick()
{
    std::ifstream stream (model_path);
    nlohmann::json model;
    stream >> model;
    const auto& t = model.at ("state_dict");
    const auto ih = t.at ("rec.weight_ih_l0").get<std::vector<std::vector<float>>>();
    const auto bih = t.at ("rec.bias_ih_l0").get<std::vector<float>>();
    const auto bhh = t.at ("rec.bias_hh_l0").get<std::vector<float>>();
    std::vector<float> input_weights, bias;
    for (std::size_t r = 0; r < 160; ++r)
    {
        input_weights.push_back (ih[r][0]);
        bias.push_back (bih[r] + bhh[r]);
    }
    return ScalarYardstick (input_weights, t.at ("rec.weight_hh_l0").get<std::vector<std::vector<float>>>(), bias,
                            t.at ("lin.weight").at (0).get<std::vector<float>>(), t.at ("lin.bias").at (0).get<float>());
}

void yardstick (benchmark::State& state)
{
    ScalarYardstick plain = make_yardstick();
    const auto n = static_cast<int> (state.range (0));
    const std::vector<float> in = signal (static_cast<std::size_t> (n));
    std::vector<float> out (in.size());
    for (auto _ : state)
    {
        plain.process (in.data(), out.data(), n);
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    }
    set_counters (state);
}

const bool registered = [] {
    for (const SimdPath path : all_simd_paths)
        benchmark::RegisterBenchmark ((std::string ("RT_LSTM/") + simd_path_name (path)).c_str(), network, path)
            ->Arg (64)
            ->Arg (256)
            ->Arg (1024);
    for (const SimdPath path : all_simd_paths)
        benchmark::RegisterBenchmark ((std::string ("RT_LSTM_pair/") + simd_path_name (path)).c_str(), network_pair, path)
            ->Arg (64)
            ->Arg (256)
            ->Arg (1024);
    for (const SimdPath path : all_simd_paths)
        benchmark::RegisterBenchmark ((std::string ("RT_LSTM_pair_vs_single/") + simd_path_name (path)).c_str(),
                                      pair_against_single, path)
            ->Arg (256);
    benchmark::RegisterBenchmark ("RT_LSTM/yardstick", yardstick)->Arg (64)->Arg (256)->Arg (1024);
    return true;
}();
} // namespace
