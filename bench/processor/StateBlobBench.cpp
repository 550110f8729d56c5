// How long setStateInformation takes to decide on hostile blobs: counts far
// beyond the data, deep nesting, and the largest number of entries a blob
// may hold, each in up to 1 MB. (The processors' model files go to the
// temporary home that ProcessBlockBench.cpp sets up.)

#include "processor/PluginProcessor.h"
#include "processor/StateBlobReader.h"
#include "tests/processor/CraftedStateBlobs.h"

#include <benchmark/benchmark.h>

namespace
{
juce::MemoryBlock fixture (const char* name)
{
    juce::MemoryBlock bytes;
    juce::File (ZENTRILE_STATE_FIXTURES).getChildFile (name).loadFileAsData (bytes);
    return bytes;
}

void restoreBlob (benchmark::State& state, const juce::MemoryBlock& blob)
{
    const juce::ScopedJuceInitialiser_GUI runtime;
    VelmarchAudioProcessor processor;
    for (auto _ : state)
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
    state.counters["bytes"] = (double) blob.getSize();
}

BENCHMARK_CAPTURE (restoreBlob, properties2e31, fixture ("properties-2e31.bin"))->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (restoreBlob, array2e31, fixture ("array-2e31.bin"))->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (restoreBlob, children2e30, fixture ("children-2e30.bin"))->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (restoreBlob, nestedTrees300KB, CraftedStateBlobs::nestedTrees (60000))->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (restoreBlob, nestedArrays1MB, CraftedStateBlobs::nestedArrays (200000))->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (restoreBlob, mostEntriesAndNamesAllowed1MB,
                   CraftedStateBlobs::mostEntriesAndNamesIn1MB (StateBlobReader::maximumEntries,
                                                                StateBlobReader::maximumNameBytes))
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (restoreBlob, oneEntryTooMany,
                   CraftedStateBlobs::manyProperties (StateBlobReader::maximumEntries, 8, 200))
    ->Unit (benchmark::kMillisecond);
} // namespace
