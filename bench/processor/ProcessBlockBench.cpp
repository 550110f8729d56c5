// The whole chain per block against the two networks alone (run as the
// chain runs them, as a pair), and a model switch against one parse of a
// model file.

#include "model/ModelLoader.h"
#include "model/RT_LSTM.h"
#include "processor/ModelResources.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace
{
constexpr double sampleRate = 48000.0;

// The processors write their model files into the Documents folder; the
// benchmark gives them a temporary home instead of the user's.
struct TemporaryHome
{
    TemporaryHome()
    {
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        folder.getChildFile ("Documents").createDirectory();
    }
    ~TemporaryHome() { folder.deleteRecursively(); }

    juce::File folder { juce::File::createTempFile ("zentrile-bench-home") };
};
const TemporaryHome temporaryHome;

juce::AudioBuffer<float> noiseBlock (int numSamples)
{
    juce::AudioBuffer<float> block (2, numSamples);
    juce::Random random (7);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < numSamples; ++i)
            block.setSample (channel, i, 0.3f * (random.nextFloat() * 2.0f - 1.0f));
    return block;
}

void setRealtimeFactor (benchmark::State& state, int blockSize)
{
    state.counters["realtime_factor"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                            benchmark::Counter::kIsRate);
}

struct JuceRuntime
{
    juce::ScopedJuceInitialiser_GUI initialiser;
};

void wholeChain (benchmark::State& state)
{
    const JuceRuntime runtime;
    const int blockSize = (int) state.range (0);
    VelmarchAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    const auto source = noiseBlock (blockSize);
    auto block = source;
    juce::MidiBuffer midi;
    for (int i = 0; i < 4; ++i) // load the model and finish the fade-in
        processor.processBlock (block, midi);

    for (auto _ : state)
    {
        block.makeCopyOf (source, true);
        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
    setRealtimeFactor (state, blockSize);
}

void networksAlone (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    const auto& resource = ModelResources::all()[0];
    const auto model = read_model_data (resource.data, resource.size);
    RT_LSTM left, right;
    left.load_model (model);
    right.load_model (model);

    const auto source = noiseBlock (blockSize);
    auto block = source;
    for (auto _ : state)
    {
        block.makeCopyOf (source, true);
        RT_LSTM::process_pair (left, right, block.getReadPointer (0), block.getReadPointer (1), block.getWritePointer (0),
                               block.getWritePointer (1), blockSize);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
    setRealtimeFactor (state, blockSize);
}

void modelSwitchingBlock (benchmark::State& state)
{
    const JuceRuntime runtime;
    constexpr int blockSize = 128;
    VelmarchAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    auto* boost = processor.valueTreeState->getParameter ("boostKnob");

    auto block = noiseBlock (blockSize);
    juce::MidiBuffer midi;
    int position = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        position = (position + 1) % 5;
        boost->setValueNotifyingHost (boost->convertTo0to1 ((float) position));
        state.ResumeTiming();
        processor.processBlock (block, midi);
    }
}

void parseOneModelFile (benchmark::State& state)
{
    const auto& resource = ModelResources::all()[0];
    const auto path = juce::File::createTempFile (".json");
    path.replaceWithData (resource.data, resource.size);

    for (auto _ : state)
    {
        std::ifstream stream (path.getFullPathName().toStdString());
        nlohmann::json document;
        stream >> document;
        benchmark::DoNotOptimize (document);
    }
    path.deleteFile();
}
} // namespace

BENCHMARK (wholeChain)->Arg (32)->Arg (128)->Arg (512);
BENCHMARK (networksAlone)->Arg (32)->Arg (128)->Arg (512);
BENCHMARK (modelSwitchingBlock)->Unit (benchmark::kMillisecond);
BENCHMARK (parseOneModelFile)->Unit (benchmark::kMillisecond);
