// State saved and restored on a thread other than the message thread, as
// hosts do, while the message thread runs the parameter tree's timer and the
// preset list.

#include "presets/PresetBox.h"
#include "processor/PluginProcessor.h"
#include "tests/support/StateBlob.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace
{
const juce::Identifier modifiedId { "Preset_Has_Been_Modified" };

void runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Holds the message thread inside the parameter tree's timer, which holds the
// tree's lock while it writes values, the first time the timer writes one;
// notes whether the state was replaced meanwhile.
class TimerHolder : public juce::ValueTree::Listener
{
public:
    explicit TimerHolder (juce::AudioProcessorValueTreeState& parameterTreeToWatch)
        : parameterTree (parameterTreeToWatch)
    {
    }

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override
    {
        if (! juce::MessageManager::existsAndIsCurrentThread() || entered.exchange (true))
            return;

        const auto stateAtEntry = parameterTree.state;
        inside.signal();
        juce::Thread::sleep (300);
        replacedMeanwhile = parameterTree.state != stateAtEntry;
    }

    juce::WaitableEvent inside;
    std::atomic<bool> replacedMeanwhile { false };

private:
    juce::AudioProcessorValueTreeState& parameterTree;
    std::atomic<bool> entered { false };
};

TEST (SharedStateTree, ARestoreOnAnotherThreadWaitsWhileTheTimerWritesIntoTheState)
{
    VelmarchAudioProcessor processor;
    juce::ValueTree stored ("Zentrile");
    stored.appendChild (juce::ValueTree ("PARAM", { { "id", "boostKnob" }, { "value", 3.0 } }), nullptr);
    const auto blob = blobOf (stored);

    TimerHolder holder (*processor.valueTreeState);
    processor.valueTreeState->state.addListener (&holder);
    processor.valueTreeState->getParameter ("driveKnob")->setValueNotifyingHost (0.25f);

    std::atomic<bool> restored { false };
    std::thread host ([&] {
        if (holder.inside.wait (10000))
            processor.setStateInformation (blob.getData(), (int) blob.getSize());
        restored = true;
    });
    while (! restored)
        runMessageLoop (5);
    host.join();
    processor.valueTreeState->state.removeListener (&holder);

    EXPECT_FALSE (holder.replacedMeanwhile.load());
    EXPECT_EQ (processor.valueTreeState->getRawParameterValue ("boostKnob")->load(), 3.0f);
}

// What a host does to the state on its own thread while the editor's preset
// list is open.
enum class HostStateCall
{
    save,   // after a parameter change, so that its value is written into the state
    restore // of a value that the parameter clamps, so that it is written back
};

void PrintTo (HostStateCall call, std::ostream* stream) { *stream << (call == HostStateCall::save ? "save" : "restore"); }

class SharedStateTreeWithPresetList : public ::testing::TestWithParam<HostStateCall>
{};

// The preset list marks the preset modified when a value is written into the
// state. It does so on the message thread, from the message loop, not on the
// host's thread.
TEST_P (SharedStateTreeWithPresetList, ThePresetListHearsTheHostsChangesOnTheMessageThread)
{
    VelmarchAudioProcessor processor;
    const auto box = std::make_unique<PresetBox> (*processor.presetManager);
    auto& state = processor.valueTreeState->state;
    ASSERT_FALSE ((bool) state[modifiedId]);

    juce::ValueTree stored ("Zentrile", { { "Current_Selected_Preset", "Default" }, { modifiedId, false } });
    stored.appendChild (juce::ValueTree ("PARAM", { { "id", "boostKnob" }, { "value", 7.0 } }), nullptr);
    const auto blob = blobOf (stored);

    if (GetParam() == HostStateCall::save)
        processor.valueTreeState->getParameter ("driveKnob")->setValueNotifyingHost (0.25f);

    // The message thread dispatches nothing until the host's thread is done.
    std::thread host ([&] {
        if (GetParam() == HostStateCall::save)
        {
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
        }
        else
        {
            processor.setStateInformation (blob.getData(), (int) blob.getSize());
        }
    });
    host.join();

    EXPECT_FALSE ((bool) state[modifiedId]);

    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    while (! (bool) state[modifiedId] && juce::Time::getMillisecondCounter() < deadline)
        runMessageLoop (10);
    EXPECT_TRUE ((bool) state[modifiedId]);
}

INSTANTIATE_TEST_SUITE_P (Calls, SharedStateTreeWithPresetList, ::testing::Values (HostStateCall::save, HostStateCall::restore));
} // namespace
