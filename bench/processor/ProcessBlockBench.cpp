// The whole chain per block against the two networks alone (run as the
// chain runs them, as a pair), the blocks of a Boost switch against a plain
// block of the same size, and one parse of a model file.

#include "model/ModelLoader.h"
#include "model/RT_LSTM.h"
#include "processor/ModelResources.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <thread>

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

// A processor playing live, after its first blocks.
struct LiveProcessor
{
    explicit LiveProcessor (int blockSize) : source (noiseBlock (blockSize)), block (source)
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        for (int i = 0; i < 4; ++i)
            process();
    }

    // As wholeChain: the same input every block.
    void process()
    {
        block.makeCopyOf (source, true);
        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    const JuceRuntime runtime;
    VelmarchAudioProcessor processor;
    const juce::AudioBuffer<float> source;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    int position = 0;
};

// Turns Boost to the next position.
void switchBoost (LiveProcessor& live)
{
    auto* boost = live.processor.valueTreeState->getParameter ("boostKnob");
    live.position = (live.position + 1) % 5;
    boost->setValueNotifyingHost (boost->convertTo0to1 ((float) live.position));
}

// Times one call of process() in seconds.
template <typename Process>
double secondsFor (Process&& process)
{
    const auto start = std::chrono::steady_clock::now();
    process();
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

// Blocks that each see a new Boost position and take its model over from
// the loading thread's copies, against plainBlock. Only the block is timed:
// pausing the timer would cost more than a short block.
void switchingBlock (benchmark::State& state)
{
    LiveProcessor live ((int) state.range (0));
    for (auto _ : state)
    {
        switchBoost (live);
        state.SetIterationTime (secondsFor ([&] { live.process(); }));
    }
    setRealtimeFactor (state, (int) state.range (0));
}

void plainBlock (benchmark::State& state)
{
    LiveProcessor live ((int) state.range (0));
    for (auto _ : state)
        state.SetIterationTime (secondsFor ([&] { live.process(); }));
    setRealtimeFactor (state, (int) state.range (0));
}

// How long the blocks after a pause wait: long enough for the loading
// thread to have read the files again after a switch.
constexpr auto pause = std::chrono::milliseconds (20);

// A block with a switch after a pause, as a player turns the switch: the
// caches are as cold as for plainBlockAfterAPause, its fair measure.
void switchingBlockAfterAPause (benchmark::State& state)
{
    LiveProcessor live ((int) state.range (0));
    for (auto _ : state)
    {
        switchBoost (live);
        std::this_thread::sleep_for (pause);
        state.SetIterationTime (secondsFor ([&] { live.process(); }));
    }
    setRealtimeFactor (state, (int) state.range (0));
}

void plainBlockAfterAPause (benchmark::State& state)
{
    LiveProcessor live ((int) state.range (0));
    for (auto _ : state)
    {
        std::this_thread::sleep_for (pause);
        state.SetIterationTime (secondsFor ([&] { live.process(); }));
    }
    setRealtimeFactor (state, (int) state.range (0));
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
BENCHMARK (switchingBlock)->Arg (32)->Arg (128)->Arg (512)->UseManualTime();
BENCHMARK (plainBlock)->Arg (32)->Arg (128)->Arg (512)->UseManualTime();
// Each iteration of these pauses for milliseconds that are not timed: a
// fixed count keeps the run short.
BENCHMARK (switchingBlockAfterAPause)->Arg (32)->Arg (128)->Arg (512)->Iterations (200)->UseManualTime();
BENCHMARK (plainBlockAfterAPause)->Arg (32)->Arg (128)->Arg (512)->Iterations (200)->UseManualTime();
BENCHMARK (parseOneModelFile)->Unit (benchmark::kMillisecond);
