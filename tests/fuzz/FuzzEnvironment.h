#pragma once

#include "processor/PluginProcessor.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// What every fuzz target of the plug-in needs before its first input: a
// private, temporary home folder (the processor writes its model files and
// presets under Documents), the JUCE runtime on the calling thread, and a
// processor prepared for stereo blocks.
namespace FuzzEnvironment
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;

// Sets HOME to a new temporary folder, removed again when the process exits,
// and starts the JUCE runtime. Call once, from LLVMFuzzerInitialize.
void start();

// A stereo processor prepared at `sampleRate` for `blockSize` samples.
std::unique_ptr<VelmarchAudioProcessor> makeProcessor();

// Makes `file` hold exactly `size` bytes (none: an empty file), written in
// place, without the temporary file and the sync of a safe replacement;
// aborts when that fails.
void writeFile (const juce::File& file, const void* data, size_t size);

// Runs `numBlocks` blocks of a loud two-tone signal through `processor` the
// way a host does, and aborts with a message naming the first non-finite
// output sample, so that libFuzzer records the input as a crash.
void playAndRequireFiniteOutput (VelmarchAudioProcessor& processor, int numBlocks);
} // namespace FuzzEnvironment
