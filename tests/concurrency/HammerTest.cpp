// One processor worked on from every thread a host uses, all at once: the
// audio thread plays blocks of any size from 1 to 4096 samples, a second
// thread moves the parameters (Boost among them) every millisecond, a third
// saves and restores state, and the message thread opens, resizes and closes
// the editor (a real window when there is a display). Built with
// ThreadSanitizer and with AddressSanitizer in CI, which run it for longer:
// the environment variable ZENTRILE_HAMMER_SECONDS sets its length.

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#if ZENTRILE_X11
#include <X11/Xlib.h>
#endif

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int largestBlock = 4096;

double hammerSeconds()
{
    const auto* text = std::getenv ("ZENTRILE_HAMMER_SECONDS");
    const auto seconds = text != nullptr ? std::atof (text) : 0.0;
    return seconds > 0.0 ? seconds : 2.0;
}

// Blocks of every size: mostly small ones, where the per-block work is
// largest against the samples, and now and then any size up to the largest.
int nextBlockSize (juce::Random& random)
{
    return random.nextInt (4) == 0 ? 1 + random.nextInt (largestBlock) : 1 + random.nextInt (64);
}

#if ZENTRILE_X11
// Xlib's own handler ends the process on any error. JUCE's window code asks
// for window-manager atoms that a bare X server (as xvfb-run starts) does
// not have and then sets properties with them, and windows that are already
// gone give more errors while an editor closes; a JUCE application lets such
// errors pass, and so does this test.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
#endif

struct Counts
{
    std::atomic<long> blocks { 0 }, nonFiniteSamples { 0 }, parameterChanges { 0 }, saves { 0 }, restores { 0 }, editors { 0 };
};

// Plays in real time, as a host's audio thread does: each block is due when
// the samples before it have been played; a late block follows at once.
void playAudio (VelmarchAudioProcessor& processor, const std::atomic<bool>& running, Counts& counts)
{
    juce::Random random (1);
    juce::AudioBuffer<float> buffer (2, largestBlock);
    juce::MidiBuffer midi;
    long phase = 0;
    const auto start = std::chrono::steady_clock::now();

    while (running)
    {
        const int size = nextBlockSize (random);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, size);
        for (int i = 0; i < size; ++i, ++phase)
        {
            const auto value = (float) (0.7 * std::sin (0.031 * (double) phase));
            block.setSample (0, i, value);
            block.setSample (1, i, -value);
        }

        {
            const juce::ScopedLock lock (processor.getCallbackLock());
            if (processor.isSuspended())
                block.clear();
            else
                processor.processBlock (block, midi);
        }

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < size; ++i)
                if (! std::isfinite (block.getSample (channel, i)))
                    ++counts.nonFiniteSamples;
        ++counts.blocks;

        // clang-format off
        std::this_thread::sleep_until (start + std::chrono::duration_cast<std::chrono::steady_clock::duration> (
                                                   std::chrono::duration<double> ((double) phase / sampleRate)));
        // clang-format on
    }
}

void moveParameters (VelmarchAudioProcessor& processor, const std::atomic<bool>& running, Counts& counts)
{
    juce::Random random (2);
    auto* boost = processor.valueTreeState->getParameter ("boostKnob");
    const auto& parameters = processor.getParameters();

    while (running)
    {
        boost->setValueNotifyingHost (random.nextFloat());
        parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());
        counts.parameterChanges += 2;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

// Restores states saved before, now and then one with values the
// parameters clamp; saves in between.
void saveAndRestoreState (VelmarchAudioProcessor& processor, const std::atomic<bool>& running, Counts& counts)
{
    juce::Random random (3);
    std::vector<juce::MemoryBlock> saved;

    while (running)
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        ++counts.saves;
        if (saved.size() < 16)
            saved.push_back (blob);
        else
            saved[(size_t) random.nextInt ((int) saved.size())] = blob;

        if (random.nextInt (4) == 0)
        {
            juce::ValueTree clamped ("Zentrile", { { "Current_Selected_Preset", "Hammer" }, { "Preset_Has_Been_Modified", false } });
            clamped.appendChild (juce::ValueTree ("PARAM", { { "id", "boostKnob" }, { "value", 9.0 } }), nullptr);
            clamped.appendChild (juce::ValueTree ("PARAM", { { "id", "driveKnob" }, { "value", -1.0 } }), nullptr);
            juce::MemoryOutputStream stream (blob, false);
            clamped.writeToStream (stream);
        }
        else
        {
            blob = saved[(size_t) random.nextInt ((int) saved.size())];
        }
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
        ++counts.restores;

        std::this_thread::sleep_for (std::chrono::milliseconds (1 + random.nextInt (3)));
    }
}

// Opens the editor, resizes it twice and closes it, over and over,
// letting the message loop run in between.
void workTheEditor (VelmarchAudioProcessor& processor, std::chrono::steady_clock::time_point end, Counts& counts)
{
    juce::Random random (4);
    const bool hasDisplay = std::getenv ("DISPLAY") != nullptr;
#if ZENTRILE_X11
    if (hasDisplay)
        XSetErrorHandler (ignoreXError);
#endif
    auto* messageManager = juce::MessageManager::getInstance();

    while (std::chrono::steady_clock::now() < end)
    {
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            ++counts.editors;
            if (hasDisplay)
            {
                editor->setVisible (true);
                editor->addToDesktop (0);
            }

            const double aspect = (double) editor->getWidth() / (double) juce::jmax (1, editor->getHeight());
            // Between a quarter and half of the design size: painting the
            // full size takes long in the sanitizer builds.
            for (int step = 0; step < 2 && std::chrono::steady_clock::now() < end; ++step)
            {
                const int height = 369 + random.nextInt (370);
                editor->setSize (juce::roundToInt (height * aspect), height);
                messageManager->runDispatchLoopUntil (15);
            }
        }
        messageManager->runDispatchLoopUntil (10);
    }
}

TEST (Hammer, OneProcessorWorkedOnFromEveryThreadAtOnce)
{
    auto processor = std::make_unique<VelmarchAudioProcessor>();
    processor->setRateAndBufferSizeDetails (sampleRate, largestBlock);
    processor->prepareToPlay (sampleRate, largestBlock);

    // The first editor decodes the bitmaps into the image cache, which takes
    // long in the sanitizer builds; the editors opened in the hammer's time
    // find them there.
    std::unique_ptr<juce::AudioProcessorEditor> (processor->createEditorIfNeeded()).reset();

    const auto length = std::chrono::duration<double> (hammerSeconds());
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration> (length);

    Counts counts;
    std::atomic<bool> running { true };
    std::thread audio ([&] { playAudio (*processor, running, counts); });
    std::thread parameters ([&] { moveParameters (*processor, running, counts); });
    std::thread state ([&] { saveAndRestoreState (*processor, running, counts); });

    workTheEditor (*processor, end, counts);

    running = false;
    audio.join();
    parameters.join();
    state.join();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    processor.reset();

    EXPECT_EQ (counts.nonFiniteSamples.load(), 0);
    EXPECT_GT (counts.blocks.load(), 0);
    EXPECT_GT (counts.parameterChanges.load(), 0);
    EXPECT_GT (counts.restores.load(), 0);
    EXPECT_GT (counts.editors.load(), 0);
}
} // namespace
