/*
 * Shared process setup for the fuzz targets. start makes the temporary home, which an atexit
 * handler deletes, and a JUCE runtime that is never released. makeProcessor and writeFile are then
 * used by each target to build processors and to put input bytes on disk.
 * playAndRequireFiniteOutput pushes the same two-tone block through a processor again and again
 * and aborts at the first non-finite sample. start must run before any processor is made, because
 * the runtime and the home folder have to exist first.
 */
#include "FuzzEnvironment.h"

#include "support/TemporaryHome.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
// Removed when the process exits normally, as libFuzzer's runs end.
TemporaryHome* temporaryHome = nullptr;

// Never shut down: the processors made here live until the process ends.
// Held by a global so that the leak checker sees it as still in use.
juce::ScopedJuceInitialiser_GUI* juceRuntime = nullptr;

void removeTemporaryHome()
{
    delete temporaryHome;
}

juce::AudioBuffer<float> twoTones()
{
    juce::AudioBuffer<float> signal (2, FuzzEnvironment::blockSize);
    for (int i = 0; i < signal.getNumSamples(); ++i)
    {
        const auto t = (double) i / FuzzEnvironment::sampleRate;
        signal.setSample (0, i, (float) (0.8 * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t)));
        signal.setSample (1, i, (float) (0.8 * std::sin (2.0 * juce::MathConstants<double>::pi * 3520.0 * t)));
    }
    return signal;
}
} // namespace

namespace FuzzEnvironment
{
void start()
{
    temporaryHome = new TemporaryHome ("zentrile-fuzz-home");
    // atexit handlers run only on a normal exit, so an abort on a finding leaves the folder in
    // place.
    std::atexit (removeTemporaryHome);

    juceRuntime = new juce::ScopedJuceInitialiser_GUI();
}

std::unique_ptr<VelmarchAudioProcessor> makeProcessor()
{
    auto processor = std::make_unique<VelmarchAudioProcessor>();
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

void writeFile (const juce::File& file, const void* data, size_t size)
{
    auto* stream = std::fopen (file.getFullPathName().toRawUTF8(), "wb");
    // A failed fopen stops the check before fwrite or fclose run. When size is zero, fwrite is
    // skipped and the file is left empty. Any failure aborts.
    if (stream == nullptr || (size > 0 && std::fwrite (data, 1, size, stream) != size) || std::fclose (stream) != 0)
        std::abort();
}

void playAndRequireFiniteOutput (VelmarchAudioProcessor& processor, int numBlocks)
{
    // Built once, on the first call; every block then starts from the same samples.
    static const auto input = twoTones();
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    for (int index = 0; index < numBlocks; ++index)
    {
        // processBlock works in place, so each block is first reset to the input; passing true
        // reuses the existing storage.
        block.makeCopyOf (input, true);
        {
            // The callback lock is held as a host holds it. A suspended processor gives silence
            // instead of being called.
            const juce::ScopedLock lock (processor.getCallbackLock());
            if (processor.isSuspended())
                block.clear();
            else
                processor.processBlock (block, midi);
        }

        // Scans every sample. The first NaN or infinity aborts and names its block, channel and
        // index.
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            for (int i = 0; i < block.getNumSamples(); ++i)
                if (! std::isfinite (block.getSample (channel, i)))
                {
                    std::fprintf (stderr, "Non-finite output %g in block %d, channel %d, sample %d\n",
                                  (double) block.getSample (channel, i), index, channel, i);
                    std::abort();
                }
    }
}
} // namespace FuzzEnvironment
