#pragma once

#include "processor/PluginProcessor.h"

#include <functional>

// A processor driven the way a host drives it, with helpers to set
// parameters by value and to run whole signals through it block by block.
class ChainHarness
{
public:
    explicit ChainHarness (int numChannels = 2, double sampleRate = 48000.0, int maximumBlockSize = 256);
    ~ChainHarness();

    void set (const char* id, float value);

    // Runs `input` through the processor in blocks of `blockSize` samples;
    // `beforeBlock` is called with the block index before each block.
    juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& input, int blockSize,
                                  const std::function<void (int)>& beforeBlock = {});

    void process (juce::AudioBuffer<float>& block);

    VelmarchAudioProcessor processor;
    double sampleRate;
};

// Replaces the five model files in the Documents folder with a network whose
// weights are all zero: it passes its input through unchanged, which makes
// the chain around it exactly predictable. Every live harness that has not
// processed a block yet reads its model again, as prepareToPlay did, so its
// first block plays the new file.
void writePassThroughModels (int inputSize = 1);

// The same, as the text of one model file.
std::string passThroughModelText (int inputSize);

// A few seconds of a deterministic mixture of tones and noise, peak about 0.5.
juce::AudioBuffer<float> testSignal (int numChannels, int numSamples, double sampleRate = 48000.0);

// Tones between 2.5 and 6.5 kHz only: far above the high-passes, so that gain
// changes before them come out with next to no smearing.
juce::AudioBuffer<float> highBandSignal (int numChannels, int numSamples, double sampleRate = 48000.0);

juce::File documentsFolder();
