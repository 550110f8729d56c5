// The processor shared between the threads a host uses: the audio thread
// plays and switches models while the message thread moves parameters,
// saves and restores state and presets and opens editors; processors come
// and go on other threads while one plays. Built with ThreadSanitizer in CI.

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;

// Plays blocks through `processor` on its own thread, as a host's audio
// thread does, until stopped; counts the blocks and any non-finite output.
class AudioThread
{
public:
    explicit AudioThread (juce::AudioProcessor& processorToPlay)
        : processor (processorToPlay),
          thread ([this] { run(); })
    {
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    // Waits until at least `count` more blocks have been played.
    void waitForBlocks (int count) const
    {
        const auto target = blocks.load() + count;
        while (blocks.load() < target && running)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    std::atomic<int> blocks { 0 };
    std::atomic<int> nonFiniteBlocks { 0 };

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        int phase = 0;
        while (running)
        {
            for (int i = 0; i < blockSize; ++i, ++phase)
            {
                const auto value = (float) (0.5 * std::sin (0.05 * phase));
                buffer.setSample (0, i, value);
                buffer.setSample (1, i, -value);
            }
            {
                const juce::ScopedLock lock (processor.getCallbackLock());
                if (processor.isSuspended())
                    buffer.clear();
                else
                    processor.processBlock (buffer, midi);
            }
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (buffer.getSample (channel, i)))
                    {
                        ++nonFiniteBlocks;
                        channel = 2;
                        break;
                    }
            ++blocks;
        }
    }

    juce::AudioProcessor& processor;
    std::atomic<bool> running { true };
    std::thread thread;
};

std::unique_ptr<VelmarchAudioProcessor> preparedProcessor()
{
    auto processor = std::make_unique<VelmarchAudioProcessor>();
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

void set (VelmarchAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.valueTreeState->getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Lets the message thread deliver what is pending: timers, async updates.
void dispatchMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

TEST (Concurrency, MessageThreadWorksOnTheProcessorWhileTheAudioThreadPlaysAndSwitchesModels)
{
    auto processor = preparedProcessor();
    auto& presets = *processor->presetManager;
    AudioThread audio (*processor);

    for (int round = 0; round < 12; ++round)
    {
        set (*processor, "boostKnob", (float) (round % 5));
        set (*processor, "driveKnob", 0.05f * (float) (round % 10));
        set (*processor, "lpKnob", 4000.0f + 1000.0f * (float) round);
        set (*processor, "drymixKnob", round % 2 == 0 ? -100.0f : -6.0f);
        audio.waitForBlocks (2);

        juce::MemoryBlock state;
        processor->getStateInformation (state);
        processor->setStateInformation (state.getData(), (int) state.getSize());

        const auto preset = presets.presetFolder.getChildFile ("Round " + juce::String (round % 3) + presets.presetExtension);
        presets.savePresetInternal (nullptr, preset);
        juce::MemoryBlock presetBytes;
        ASSERT_TRUE (preset.loadFileAsData (presetBytes));
        processor->setStateInformation (presetBytes.getData(), (int) presetBytes.getSize());

        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            dispatchMessages (20);
        }
        dispatchMessages (10);
    }

    audio.waitForBlocks (4);
    audio.stop();
    EXPECT_GT (audio.blocks.load(), 50);
    EXPECT_EQ (audio.nonFiniteBlocks.load(), 0);
}

TEST (Concurrency, ProcessorsComeAndGoOnOtherThreadsWhileOnePlays)
{
    auto player = preparedProcessor();
    AudioThread audio (*player);

    // One thread makes processors and hands them over; another destroys
    // them. Both touch the shared model files and the preset folder.
    std::vector<std::unique_ptr<VelmarchAudioProcessor>> handedOver;
    juce::CriticalSection handOverLock;
    std::atomic<bool> making { true };
    std::atomic<bool> destroying { true };

    std::thread maker ([&] {
        for (int index = 0; index < 8; ++index)
        {
            auto processor = preparedProcessor();
            const juce::ScopedLock lock (handOverLock);
            handedOver.push_back (std::move (processor));
        }
        making = false;
    });

    std::thread destroyer ([&] {
        for (;;)
        {
            std::unique_ptr<VelmarchAudioProcessor> processor;
            {
                const juce::ScopedLock lock (handOverLock);
                if (! handedOver.empty())
                {
                    processor = std::move (handedOver.back());
                    handedOver.pop_back();
                }
                else if (! making)
                {
                    break;
                }
            }
            processor.reset();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        destroying = false;
    });

    // The message thread keeps running until both are done: destruction on
    // another thread may wait for it.
    while (destroying)
    {
        set (*player, "boostKnob", (float) (audio.blocks.load() % 5));
        dispatchMessages (5);
    }
    maker.join();
    destroyer.join();

    audio.waitForBlocks (4);
    audio.stop();
    EXPECT_EQ (audio.nonFiniteBlocks.load(), 0);
    // The player still has its model files.
    EXPECT_TRUE (player->getModelFiles()[0].existsAsFile());
}

TEST (Concurrency, ProcessorsDestroyedOnAnotherThreadWhileTheirTimersRun)
{
    // Parameter changes arm each parameter tree's timer; the message thread
    // keeps running timers while another thread destroys the processors one
    // after the other.
    std::vector<std::unique_ptr<VelmarchAudioProcessor>> processors;
    for (int index = 0; index < 24; ++index)
    {
        processors.push_back (preparedProcessor());
        set (*processors.back(), "driveKnob", 0.01f * (float) index);
        set (*processors.back(), "outputKnob", 0.2f);
    }
    dispatchMessages (20);

    std::atomic<bool> destroyed { false };
    std::thread destroyer ([&] {
        for (auto& processor : processors)
        {
            processor.reset();
            std::this_thread::sleep_for (std::chrono::milliseconds (3));
        }
        destroyed = true;
    });
    while (! destroyed)
        dispatchMessages (1);
    destroyer.join();
    dispatchMessages (20);
}
// Boost switches read their models on the processor's loading thread.
// States that move the Boost position are restored on another thread while
// the audio thread switches, and each processor is destroyed right after a
// switch, with the read still in flight.
TEST (Concurrency, ProcessorsDestroyedWhileAModelLoadIsInFlight)
{
    for (int round = 0; round < 8; ++round)
    {
        auto processor = preparedProcessor();

        std::vector<juce::MemoryBlock> states;
        for (int position = 0; position < 5; ++position)
        {
            set (*processor, "boostKnob", (float) position);
            states.emplace_back();
            processor->getStateInformation (states.back());
        }
        set (*processor, "boostKnob", 0.0f);

        AudioThread audio (*processor);
        std::thread restorer ([&] {
            for (int index = 0; index < 6; ++index)
            {
                const auto& state = states[(size_t) ((round + index) % 5)];
                processor->setStateInformation (state.getData(), (int) state.getSize());
            }
        });
        for (int step = 0; step < 6; ++step)
        {
            set (*processor, "boostKnob", (float) ((round + 2 * step) % 5));
            audio.waitForBlocks (1);
        }
        restorer.join();

        set (*processor, "boostKnob", (float) ((round + 3) % 5));
        audio.waitForBlocks (1);
        audio.stop();
        EXPECT_EQ (audio.nonFiniteBlocks.load(), 0);
        processor.reset();
    }
}
} // namespace
