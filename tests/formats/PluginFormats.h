#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The built VST3 and LV2 bundles, loaded through JUCE's own hosting classes
// as a host on Linux loads them.
namespace PluginFormats
{
enum class Format
{
    vst3,
    lv2
};

const char* nameOf (Format format);

// A new instance of the plug-in in `format`, prepared by JUCE's loader for
// `sampleRate` and `blockSize`; fails the calling test when it does not load.
std::unique_ptr<juce::AudioPluginInstance> load (Format format, double sampleRate = 48000.0, int blockSize = 512);

// The plug-in's own state blob inside a state that the host saved, and that
// host state with the plug-in's blob replaced: a VST3 host keeps the blob as
// the component state (base 64, in an XML document), an LV2 host as the
// plug-in's state string property (base 64, in Turtle).
juce::MemoryBlock pluginBlobIn (Format format, const juce::MemoryBlock& hostState);
juce::MemoryBlock withPluginBlob (Format format, const juce::MemoryBlock& hostState, const juce::MemoryBlock& pluginBlob);
} // namespace PluginFormats
