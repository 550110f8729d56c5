// The five models the plug-in ships, as it embeds them: their file layout,
// their output against PyTorch's, their loudness after the Boost
// compensation, their polarity, and how closely they follow the circuit
// they were trained on from quiet to loud.

#include "model/ModelLoader.h"
#include "model/RT_LSTM.h"
#include "processor/ModelResources.h"

#include <juce_core/juce_core.h>
#include <juce_dsp/juce_dsp.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <numeric>

namespace
{
const juce::File fixtures { ZENTRILE_MODEL_FIXTURES };

// Reads a file of raw 32-bit floats in the machine's byte order; the integer division drops a
// trailing partial sample, so a file of 10 bytes yields two floats.
std::vector<float> readSamples (const juce::String& name)
{
    juce::MemoryBlock bytes;
    fixtures.getChildFile (name).loadFileAsData (bytes);
    std::vector<float> samples (bytes.getSize() / sizeof (float));
    std::memcpy (samples.data(), bytes.getData(), samples.size() * sizeof (float));
    return samples;
}

// Opens and parses expectations.json again on every call, and each ShippedModel construction makes
// one such call.
nlohmann::json expectations()
{
    std::ifstream stream (fixtures.getChildFile ("expectations.json").getFullPathName().toStdString());
    return nlohmann::json::parse (stream);
}

// Root mean square in double precision, with each sample multiplied by scale before squaring. For
// example, {1, -1} with scale 4 gives 4. An empty vector gives 0/0, which is NaN.
double rms (const std::vector<float>& samples, float scale = 1.0f)
{
    double sum = 0.0;
    for (float sample : samples)
        sum += juce::square ((double) sample * scale);
    return std::sqrt (sum / (double) samples.size());
}

// Runs one shipped network over the reference clip during construction. It keeps the clip, the
// network's output, the PyTorch output from the fixtures and that position's Boost compensation in
// dB.
struct ShippedModel
{
    int position;
    std::vector<float> input, output, expected;
    float compensationDb;

    explicit ShippedModel (int boostPosition) : position (boostPosition)
    {
        // Both ModelResources::all() and the "models" array in expectations.json are indexed by
        // the same position, so they must list the models in the same order.
        const auto& resource = ModelResources::all()[(size_t) position];
        const auto entry = expectations()["models"][(size_t) position];
        input = readSamples ("clip_input.f32");
        expected = readSamples (entry["output"].get<std::string>());
        compensationDb = entry["compensation_db"].get<float>();

        // A network is built and loaded here, and it processes the whole clip in a single call.
        RT_LSTM network;
        network.load_model (read_model_data (resource.data, resource.size));
        output.resize (input.size());
        network.process (input.data(), output.data(), (int) input.size());
    }

    // The wet level at the default output level after the compensation,
    // relative to the dry signal before the default drive pre-gain.
    double loudnessDb() const
    {
        // Output RMS times 0.4 and the compensation gain, divided by the input RMS scaled by 4 to
        // undo the 0.25 pre-gain. For example, output RMS 0.1, 0 dB and input RMS 0.05 give 0.04 /
        // 0.2 = 0.2, about -14 dB.
        return 20.0 * std::log10 (rms (output) * 0.4 * std::pow (10.0, compensationDb / 20.0) / rms (input, 1.0f / 0.25f));
    }

    double correlationWithInput() const
    {
        double product = 0.0;
        for (size_t i = 0; i < input.size(); ++i)
            product += (double) input[i] * output[i];
        // Zero-lag correlation normalised by N and both RMS values, so the result lies between -1
        // and 1. Its sign gives the network's polarity.
        return product / (rms (input) * rms (output) * (double) input.size());
    }
};

class ShippedModels : public ::testing::TestWithParam<int>
{};

TEST_P (ShippedModels, FileHasTheShippedLayout)
{
    const auto& resource = ModelResources::all()[(size_t) GetParam()];
    const std::string text (resource.data, resource.size);

    // rfind starting at 0 can only match at offset 0, so this checks that the text starts with
    // exactly this header, keys, spacing included.
    EXPECT_EQ (text.rfind ("{\"model_data\": {\"model\": \"SimpleRNN\", \"input_size\": 1, \"skip\": 1, \"output_size\": 1, "
                           "\"unit_type\": \"LSTM\", \"num_layers\": 1, \"hidden_size\": 40, \"bias_fl\": true}, "
                           "\"state_dict\": {\"rec.weight_ih_l0\": [[",
                           0),
               0u);
    EXPECT_EQ (text.find ('\n'), std::string::npos);
    EXPECT_EQ (text.back(), '}');

    // Each key must be found after the previous one, which fixes the order of the state_dict
    // entries after the first.
    size_t previous = 0;
    for (const char* key : { "\"rec.weight_hh_l0\": ", "\"rec.bias_ih_l0\": ", "\"rec.bias_hh_l0\": ", "\"lin.weight\": ", "\"lin.bias\": " })
    {
        const auto at = text.find (key);
        ASSERT_NE (at, std::string::npos) << key;
        EXPECT_GT (at, previous) << key;
        previous = at;
    }
}

TEST_P (ShippedModels, MatchesPyTorchOnTheReferenceClip)
{
    const ShippedModel model (GetParam());
    ASSERT_GE (model.input.size(), 4096u);
    // Equal lengths let every output sample be compared against its PyTorch counterpart.
    ASSERT_EQ (model.expected.size(), model.input.size());

    for (size_t i = 0; i < model.output.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (model.output[i])) << i;
        // The tolerance is absolute and per sample. ASSERT stops at the first sample out of
        // tolerance, so each model reports at most one failure.
        ASSERT_NEAR (model.output[i], model.expected[i], 1e-5f) << "sample " << i;
    }
}

TEST_P (ShippedModels, OnlyTheSecondPositionInvertsPolarity)
{
    const ShippedModel model (GetParam());
    // Correlations between -0.3 and 0.3 fail at every position, so a network must clearly keep or
    // clearly invert the polarity.
    if (GetParam() == 1)
        EXPECT_LT (model.correlationWithInput(), -0.3);
    else
        EXPECT_GT (model.correlationWithInput(), 0.3);
}

// The plug-in's fixed 35 Hz high-pass after the network, in double precision.
std::vector<double> highPassed (const std::vector<float>& samples)
{
    // Rate and cutoff are fixed, and each call starts from a new filter, so both signals pass
    // through the filter from the same zero state.
    juce::dsp::IIR::Filter<double> filter (juce::dsp::IIR::Coefficients<double>::makeHighPass (48000.0, 35.0));
    std::vector<double> out (samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        out[i] = filter.processSample ((double) samples[i]);
    return out;
}

// A strum of the held-out test set at three levels, from well below to well
// above where the default drive puts a guitar: each segment's ESR against the
// circuit's output must stay under the bar the training report states.
TEST_P (ShippedModels, FollowsTheCircuitAtEveryLevelOfTheSweep)
{
    std::ifstream stream (fixtures.getChildFile ("level_sweep.json").getFullPathName().toStdString());
    const auto sweep = nlohmann::json::parse (stream);
    const auto entry = sweep["models"][(size_t) GetParam()];
    const auto input = readSamples (sweep["input"].get<std::string>());
    // The circuit and the network both go through the same high-pass, so the ESR compares them
    // after identical filtering.
    const auto circuit = highPassed (readSamples (entry["circuit_output"].get<std::string>()));
    ASSERT_EQ (circuit.size(), input.size());

    RT_LSTM network;
    const auto& resource = ModelResources::all()[(size_t) GetParam()];
    network.load_model (read_model_data (resource.data, resource.size));
    std::vector<float> output (input.size());
    network.process (input.data(), output.data(), (int) input.size());
    const auto model = highPassed (output);

    for (size_t segment = 0; segment < sweep["segments"].size(); ++segment)
    {
        // Each segment is a [first, end) range of sample indices. ESR here is the error energy
        // divided by the circuit's energy over that range.
        const auto first = sweep["segments"][segment][0].get<size_t>();
        const auto end = sweep["segments"][segment][1].get<size_t>();
        double error = 0.0, energy = 0.0;
        for (size_t i = first; i < end; ++i)
        {
            error += juce::square (circuit[i] - model[i]);
            energy += juce::square (circuit[i]);
        }
        // esr_bar and levels_db are read with the same index as segments, so each needs one entry
        // per segment.
        EXPECT_LT (error / energy, entry["esr_bar"][segment].get<double>())
            << "network-input peak " << sweep["levels_db"][segment].get<double>() << " dBFS";
    }
}

// Range(0, 5) excludes its end, giving Boost positions 0 to 4.
INSTANTIATE_TEST_SUITE_P (BoostPositions, ShippedModels, ::testing::Range (0, 5));

TEST (ShippedModelsTogether, ComeOutWithinOnePointFiveDecibelsOfTheirMeanLoudness)
{
    std::vector<double> loudness;
    // Each position is built and run again here, outside the parameterised suite.
    for (int position = 0; position < 5; ++position)
        loudness.push_back (ShippedModel (position).loudnessDb());

    // The mean is taken over dB values, not linear levels. For example, -14, -13, -15, -14 and -14
    // average to -14, and all lie within 1.5 dB of it.
    const double mean = std::accumulate (loudness.begin(), loudness.end(), 0.0) / 5.0;
    for (int position = 0; position < 5; ++position)
        EXPECT_NEAR (loudness[(size_t) position], mean, 1.5) << "boost position " << position;
}
} // namespace
