// The chain as hosts try it: every sample rate a host may run, non-finite and
// huge samples, and blocks far larger than announced.

#include "ChainHarness.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>

namespace
{
// FNV-1a over the bit patterns of every sample: equal hashes mean the same
// output bit for bit.
std::uint64_t hashOf (const juce::AudioBuffer<float>& buffer)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            std::uint32_t bits;
            const float sample = buffer.getSample (channel, i);
            std::memcpy (&bits, &sample, sizeof bits);
            for (int byte = 0; byte < 4; ++byte)
                hash = (hash ^ ((bits >> (8 * byte)) & 0xff)) * 1099511628211ull;
        }
    return hash;
}

// The largest magnitude in the buffer, or infinity when a sample is not
// finite.
float peakOf (const juce::AudioBuffer<float>& buffer, int start = 0)
{
    float peak = 0.0f;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = start; i < buffer.getNumSamples(); ++i)
        {
            const float sample = buffer.getSample (channel, i);
            if (! std::isfinite (sample))
                return std::numeric_limits<float>::infinity();
            peak = juce::jmax (peak, std::abs (sample));
        }
    return peak;
}

juce::AudioBuffer<float> sine (int numSamples, double sampleRate, float amplitude, double hz = 440.0)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto value = (float) (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / sampleRate));
        buffer.setSample (0, i, value);
        buffer.setSample (1, i, value);
    }
    return buffer;
}

struct RateCase
{
    double sampleRate;
    float lowPassHz;
    float highPassHz;
    // The output's hash before the cutoffs and the post-network high-pass
    // were bounded, where that output was sound; 0 where it was not (a
    // cutoff at or above half the rate, or the high-pass at 768 kHz).
    std::uint64_t hashBefore;
};

void PrintTo (const RateCase& rateCase, std::ostream* stream)
{
    *stream << rateCase.sampleRate << " Hz, low-pass " << rateCase.lowPassHz << ", high-pass " << rateCase.highPassHz;
}

class SampleRate : public ::testing::TestWithParam<RateCase>
{};

// Half a second of a full-scale sine at every setting's default but the cutoffs,
// through a network that passes its input on: the output stays finite and
// near the level the gains give (0.25 drive, 0.4 output, 19 dB), and where
// the chain was sound before it is exactly what it was.
TEST_P (SampleRate, TheChainStaysStableAndUnchangedWhereItWasSound)
{
    const auto& rateCase = GetParam();
    ChainHarness harness (2, rateCase.sampleRate, 512);
    writePassThroughModels();
    harness.set ("lpKnob", rateCase.lowPassHz);
    harness.set ("hpKnob", rateCase.highPassHz);

    const auto output = harness.run (sine ((int) rateCase.sampleRate / 2, rateCase.sampleRate, 1.0f), 512);

    EXPECT_LT (peakOf (output), 2.0f);
    if (rateCase.hashBefore != 0)
    {
        EXPECT_EQ (hashOf (output), rateCase.hashBefore);
    }
}

INSTANTIATE_TEST_SUITE_P (
    Rates, SampleRate,
    ::testing::Values (RateCase { 8000.0, 20000.0f, 20.0f, 0 },
                       RateCase { 8000.0, 2000.0f, 2000.0f, 0xe7a7ad3952fdc521ull },
                       RateCase { 11025.0, 20000.0f, 20.0f, 0 },
                       RateCase { 11025.0, 2000.0f, 2000.0f, 0x6710791ee1950cfdull },
                       RateCase { 16000.0, 20000.0f, 20.0f, 0 },
                       RateCase { 16000.0, 2000.0f, 2000.0f, 0xd94af4623ca19d9ull },
                       RateCase { 22050.0, 20000.0f, 20.0f, 0 },
                       RateCase { 22050.0, 2000.0f, 2000.0f, 0xc8061d95018bb4bdull },
                       RateCase { 32000.0, 20000.0f, 20.0f, 0 },
                       RateCase { 32000.0, 2000.0f, 2000.0f, 0xfbbe63ae8d2964d9ull },
                       RateCase { 37000.0, 20000.0f, 20.0f, 0 },
                       RateCase { 37000.0, 2000.0f, 2000.0f, 0x79a57e13ffac9a05ull },
                       RateCase { 44100.0, 20000.0f, 20.0f, 0xc8183615a18b2fadull },
                       RateCase { 44100.0, 2000.0f, 2000.0f, 0x92b591d46a57fcc5ull },
                       RateCase { 48000.0, 20000.0f, 20.0f, 0xfcc5e0921556a3d1ull },
                       RateCase { 48000.0, 2000.0f, 2000.0f, 0x4a9dd79954e61e2dull },
                       RateCase { 88200.0, 20000.0f, 20.0f, 0x34c5282de1270d25ull },
                       RateCase { 88200.0, 2000.0f, 2000.0f, 0xdf8d2fd5eae66e35ull },
                       RateCase { 96000.0, 20000.0f, 20.0f, 0x2e30fd23d47027f5ull },
                       RateCase { 96000.0, 2000.0f, 2000.0f, 0x58d8ba0b41e682b5ull },
                       RateCase { 176400.0, 20000.0f, 20.0f, 0x3054d7950513ed9dull },
                       RateCase { 176400.0, 2000.0f, 2000.0f, 0x58a6c8b3e7bffcd5ull },
                       RateCase { 192000.0, 20000.0f, 20.0f, 0xe637b4332522cd85ull },
                       RateCase { 192000.0, 2000.0f, 2000.0f, 0xe701f821156d859ull },
                       RateCase { 384000.0, 20000.0f, 20.0f, 0x300b07dc07aa7cd5ull },
                       RateCase { 384000.0, 2000.0f, 2000.0f, 0x883bcf5f0e20f1b5ull },
                       RateCase { 768000.0, 20000.0f, 20.0f, 0 },
                       RateCase { 768000.0, 2000.0f, 2000.0f, 0 }));

enum class Burst
{
    nan,
    infinity,
    negativeInfinity,
    floatMax
};

std::string burstName (const ::testing::TestParamInfo<Burst>& burst)
{
    switch (burst.param)
    {
        case Burst::nan: return "NaN";
        case Burst::infinity: return "Infinity";
        case Burst::negativeInfinity: return "NegativeInfinity";
        case Burst::floatMax: return "FloatMaxBurst";
    }
    return {};
}

class NonFiniteInput : public ::testing::TestWithParam<Burst>
{};

// A bad sample or a burst of the largest floats in the left channel of one
// block, through the shipped model with the dry path audible: every output
// sample stays finite, the left channel plays on after that block, and the
// right channel is exactly what it is without the burst.
TEST_P (NonFiniteInput, TheChannelRecoversAndTheOtherIsUntouched)
{
    constexpr int blockSize = 256, burstBlock = 6, numBlocks = 24;
    const auto input = testSignal (2, numBlocks * blockSize);
    auto damaged = input;
    auto* left = damaged.getWritePointer (0, burstBlock * blockSize + 100);
    switch (GetParam())
    {
        case Burst::nan: left[0] = std::numeric_limits<float>::quiet_NaN(); break;
        case Burst::infinity: left[0] = std::numeric_limits<float>::infinity(); break;
        case Burst::negativeInfinity: left[0] = -std::numeric_limits<float>::infinity(); break;
        case Burst::floatMax:
            for (int i = 0; i < 64; ++i)
                left[i] = (i % 2 == 0 ? FLT_MAX : -FLT_MAX);
            break;
    }

    const auto render = [] (const juce::AudioBuffer<float>& signal) {
        ChainHarness harness;
        harness.set ("drymixKnob", -20.0f);
        harness.set ("intrimKnob", 12.0f);
        return harness.run (signal, blockSize);
    };
    const auto clean = render (input);
    const auto output = render (damaged);

    for (int i = 0; i < output.getNumSamples(); ++i)
    {
        ASSERT_TRUE (std::isfinite (output.getSample (0, i))) << i;
        ASSERT_EQ (output.getSample (1, i), clean.getSample (1, i)) << i;
    }
    for (int i = 0; i < burstBlock * blockSize; ++i)
        ASSERT_EQ (output.getSample (0, i), clean.getSample (0, i)) << i;
    const int afterwards = (burstBlock + 1) * blockSize;
    EXPECT_GT (output.getMagnitude (0, afterwards, output.getNumSamples() - afterwards),
               0.5f * clean.getMagnitude (0, afterwards, output.getNumSamples() - afterwards));
}

INSTANTIATE_TEST_SUITE_P (Bursts, NonFiniteInput,
                          ::testing::Values (Burst::nan, Burst::infinity, Burst::negativeInfinity, Burst::floatMax),
                          burstName);

// Processes blocks of one size on a thread of its own with a small stack,
// as some hosts' audio threads have.
class SmallStackRenderer : public juce::Thread
{
public:
    static constexpr size_t stackBytes = 512 * 1024;

    SmallStackRenderer (ChainHarness& harnessToUse, juce::AudioBuffer<float>& signalToProcess, int blockSizeToUse)
        : juce::Thread ("small stack", stackBytes), harness (harnessToUse), signal (signalToProcess), blockSize (blockSizeToUse)
    {
    }

    void run() override { signal = harness.run (signal, blockSize); }

private:
    ChainHarness& harness;
    juce::AudioBuffer<float>& signal;
    int blockSize;
};

struct BlockCase
{
    int blockSize;
    // The output's hash rendered on a large stack: before the gains were
    // applied in pieces, and for blocks longer than announced, since they
    // play as blocks of the announced size.
    std::uint64_t hashBefore;
};

void PrintTo (const BlockCase& blockCase, std::ostream* stream) { *stream << blockCase.blockSize << " samples"; }

class BlockSize : public ::testing::TestWithParam<BlockCase>
{};

// The host announces 512 samples and then passes blocks of every size; with
// the dry path audible all three smoothed gains run over the whole block.
// (A network that passes its input on keeps the hashes independent of the
// processor's instruction set.)
TEST_P (BlockSize, AnyBlockSizeRunsOnASmallStackWithTheSameResult)
{
    const int blockSize = GetParam().blockSize;
    ChainHarness harness (2, 48000.0, 512);
    writePassThroughModels();
    harness.set ("drymixKnob", -20.0f);
    auto signal = testSignal (2, juce::jmax (blockSize, 8192));

    SmallStackRenderer renderer (harness, signal, blockSize);
    ASSERT_TRUE (renderer.startThread());
    ASSERT_TRUE (renderer.waitForThreadToExit (-1));

    EXPECT_GT (signal.getMagnitude (0, signal.getNumSamples()), 0.01f);
    EXPECT_EQ (hashOf (signal), GetParam().hashBefore);
}

INSTANTIATE_TEST_SUITE_P (Sizes, BlockSize,
                          ::testing::Values (BlockCase { 1, 0x5bae045845e5da98ull }, BlockCase { 4096, 0x61f51b52fcd9b047ull },
                                             BlockCase { 65536, 0x223fdae1caabdbc0ull },
                                             BlockCase { 1 << 20, 0xd109728a3bfc13abull }));

// A host that passes more samples than it announced gets them processed as
// consecutive blocks of the announced size, fade-in and ramps included.
TEST (OversizeBlock, PlaysAsBlocksOfTheAnnouncedSize)
{
    const auto input = testSignal (2, 6 * 1024);
    const auto render = [&] (int blockSize) {
        ChainHarness harness (2, 48000.0, 256);
        harness.set ("drymixKnob", -20.0f);
        return harness.run (input, blockSize, [&] (int block) {
            if (block * blockSize == 2048)
                harness.set ("driveKnob", 0.3f), harness.set ("boostKnob", 2.0f);
        });
    };

    const auto announced = render (256);
    const auto oversize = render (1024);
    ASSERT_GT (announced.getMagnitude (0, input.getNumSamples()), 0.01f);
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ (std::memcmp (announced.getReadPointer (channel), oversize.getReadPointer (channel),
                                sizeof (float) * (size_t) input.getNumSamples()),
                   0)
            << channel;
}
} // namespace
