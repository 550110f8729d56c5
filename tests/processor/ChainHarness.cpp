/*
 * Drives the processor in blocks for the chain tests: the constructor sets the layout, marks it
 * non-real-time and prepares it, set moves a parameter by its plain value, process plays one block
 * under the callback lock, and run cuts a signal into blocks with a hook before each. A static
 * registry holds every live harness with whether it has processed a block, so
 * writePassThroughModels can load the new Boost model straight into harnesses that have not played
 * yet. It also builds the pass-through model JSON and two deterministic test signals.
 */
#include "ChainHarness.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

namespace
{
// The harnesses alive, with whether each has processed a block.
std::vector<std::pair<ChainHarness*, bool>>& liveHarnesses()
{
    // A function-local static, built on first use; entries are raw pointers, valid because each
    // harness removes itself in its destructor.
    static std::vector<std::pair<ChainHarness*, bool>> harnesses;
    return harnesses;
}
} // namespace

ChainHarness::ChainHarness (int numChannels, double rate, int maximumBlockSize)
    : sampleRate (rate)
{
    // Only one channel changes the layout; any other count keeps the processor's default buses.
    if (numChannels == 1)
    {
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses = { juce::AudioChannelSet::mono() };
        mono.outputBuses = { juce::AudioChannelSet::mono() };
        processor.setBusesLayout (mono);
    }
    // Offline, as a render: a Boost switch plays its new model from the block
    // that switched, so the chain's timing is exact. Tests of real-time
    // processing switch this off.
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (rate, maximumBlockSize);
    // The rate and block size are set first, so prepareToPlay sees the same values.
    processor.prepareToPlay (rate, maximumBlockSize);
    // Registered as not yet processed, which lets writePassThroughModels reload its model
    // directly.
    liveHarnesses().emplace_back (this, false);
}

ChainHarness::~ChainHarness()
{
    auto& harnesses = liveHarnesses();
    // Erase-remove drops every entry pointing at this harness.
    harnesses.erase (std::remove_if (harnesses.begin(), harnesses.end(), [this] (const auto& entry) { return entry.first == this; }),
                     harnesses.end());
}

void ChainHarness::set (const char* id, float value)
{
    auto* parameter = processor.valueTreeState->getParameter (id);
    // The value is in the parameter's own units, such as a Boost position of 3.0 or an output trim
    // of -7.0, and is turned into the 0 to 1 range first.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void ChainHarness::process (juce::AudioBuffer<float>& block)
{
    // Marked before the block, so from now on a model change must reach this harness through its
    // loading thread.
    for (auto& entry : liveHarnesses())
        if (entry.first == this)
            entry.second = true;

    juce::MidiBuffer midi;
    // Holding the callback lock as a host does; while suspended the block is cleared as silence
    // instead of processed.
    const juce::ScopedLock lock (processor.getCallbackLock());
    if (processor.isSuspended())
        block.clear();
    else
        processor.processBlock (block, midi);
}

juce::AudioBuffer<float> ChainHarness::run (const juce::AudioBuffer<float>& input, int blockSize,
                                            const std::function<void (int)>& beforeBlock)
{
    juce::AudioBuffer<float> output (input.getNumChannels(), input.getNumSamples());
    juce::AudioBuffer<float> block (input.getNumChannels(), blockSize);

    int blockIndex = 0;
    for (int start = 0; start < input.getNumSamples(); start += blockSize, ++blockIndex)
    {
        // The last block may be short: 1,000 samples in blocks of 256 give 256, 256, 256 and 232.
        const int length = juce::jmin (blockSize, input.getNumSamples() - start);
        // Resizing without reallocating keeps the same memory when the last block is shorter.
        block.setSize (input.getNumChannels(), length, false, false, true);
        for (int channel = 0; channel < input.getNumChannels(); ++channel)
            block.copyFrom (channel, 0, input, channel, start, length);

        if (beforeBlock)
            beforeBlock (blockIndex);
        process (block);

        for (int channel = 0; channel < input.getNumChannels(); ++channel)
            output.copyFrom (channel, start, block, channel, 0, length);
    }
    return output;
}

juce::File documentsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

std::string passThroughModelText (int inputSize)
{
    using nlohmann::json;
    const auto zeros = [] (size_t n) { return std::vector<float> (n, 0.0f); };
    // Every weight and bias in the model is zero; 160 rows are four LSTM gates of 40 hidden units
    // each.
    const auto matrix = [&] (size_t rows, size_t columns) { return std::vector<std::vector<float>> (rows, zeros (columns)); };

    const json model {
        // clang-format off
        { "model_data", { { "model", "SimpleRNN" }, { "input_size", inputSize }, { "skip", 1 }, { "output_size", 1 },
                          { "unit_type", "LSTM" }, { "num_layers", 1 }, { "hidden_size", 40 }, { "bias_fl", true } } },
        { "state_dict", { { "rec.weight_ih_l0", matrix (160, (size_t) inputSize) }, { "rec.weight_hh_l0", matrix (160, 40) },
                          { "rec.bias_ih_l0", zeros (160) }, { "rec.bias_hh_l0", zeros (160) },
                          { "lin.weight", matrix (1, 40) }, { "lin.bias", zeros (1) } } },
        // clang-format on
    };
    return model.dump();
}

void writePassThroughModels (int inputSize)
{
    const auto text = passThroughModelText (inputSize);
    // Positions 1 to 5 go to "Wm31.json" to "Wm35.json".
    for (int position = 1; position <= 5; ++position)
        documentsFolder().getChildFile ("Wm3" + juce::String (position) + ".json").replaceWithText (text);

    for (auto& [harness, hasProcessed] : liveHarnesses())
        if (! hasProcessed)
        {
            auto& processor = harness->processor;
            // The raw value is the plain position, truncated to an int to index the model files.
            const int position = (int) processor.valueTreeState->getRawParameterValue ("boostKnob")->load();
            processor.loadConfig (processor.getModelFiles()[position]);
        }
}

juce::AudioBuffer<float> testSignal (int numChannels, int numSamples, double sampleRate)
{
    juce::AudioBuffer<float> signal (numChannels, numSamples);
    // A fixed seed makes every call return the same signal, noise included.
    juce::Random random (1234);
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = signal.getWritePointer (channel);
        for (int i = 0; i < numSamples; ++i)
        {
            const double t = i / sampleRate;
            // A per-channel tone (220 Hz, then 330 Hz) plus 1,250 Hz, 5,100 Hz and noise;
            // amplitudes add to at most 0.5.
            samples[i] = (float) (0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * (220.0 + 110.0 * channel) * t)
                                  + 0.15 * std::sin (2.0 * juce::MathConstants<double>::pi * 1250.0 * t)
                                  + 0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * 5100.0 * t)
                                  + 0.05 * (random.nextFloat() * 2.0f - 1.0f));
        }
    }
    return signal;
}

juce::AudioBuffer<float> highBandSignal (int numChannels, int numSamples, double sampleRate)
{
    juce::AudioBuffer<float> signal (numChannels, numSamples);
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = signal.getWritePointer (channel);
        for (int i = 0; i < numSamples; ++i)
        {
            const double phase = 2.0 * juce::MathConstants<double>::pi * i / sampleRate;
            // No noise and every component at 2,500 Hz or above, with the first tone at 2,800 Hz
            // on channel 1.
            samples[i] = (float) (0.2 * std::sin ((2500.0 + 300.0 * channel) * phase) + 0.15 * std::sin (4100.0 * phase)
                                  + 0.1 * std::sin (6300.0 * phase));
        }
    }
    return signal;
}
