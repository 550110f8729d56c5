/*
 * Tests the processor's fixed host-facing answers: its name, MIDI flags, single program, buses,
 * editor creation and factory function. Other tests cover the bus layouts it accepts, the preset
 * state, model files and meter it starts with, and the fact that each instance has its own
 * parameters. The last two tests destroy the processor on a separate std::thread while the message
 * thread either runs the parameter tree's timer or waits. They hold the processor in a unique_ptr
 * so that the host thread can reset it, and they pump the JUCE dispatch loop by hand until the
 * destruction reports done.
 */
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace
{
using Set = juce::AudioChannelSet;

TEST (ProcessorShell, ConstantAnswers)
{
    VelmarchAudioProcessor processor;

    // Asked twice, so the answer must not change between calls.
    for (int call = 0; call < 2; ++call)
        EXPECT_EQ (processor.getName(), "Zentrile");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
}

TEST (ProcessorShell, ProgramsAreASingleOneNamedDefaultWhateverIsAsked)
{
    VelmarchAudioProcessor processor;

    // An out-of-range program index and renames at any index are all ignored. There stays one
    // program, index 0, named Default.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");
    processor.changeProgramName (5, "Renamed");

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // Indices outside the single program, above and below it, still get Default.
    for (int index : { 0, 5, -1 })
        EXPECT_EQ (processor.getProgramName (index), "Default") << index;
}

TEST (ProcessorShell, BusesAreOneStereoInputAndOutput)
{
    VelmarchAudioProcessor processor;

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getCurrentLayout(), Set::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), Set::stereo());
}

// One layout to offer and whether it must be accepted. An empty array means no bus on that side.
struct LayoutCase
{
    const char* name;
    juce::Array<Set> inputs;
    juce::Array<Set> outputs;
    bool supported;
};

// Gives gtest the case name for failure messages.
void PrintTo (const LayoutCase& layoutCase, std::ostream* stream) { *stream << layoutCase.name; }

class BusLayoutRule : public ::testing::TestWithParam<LayoutCase>
{};

TEST_P (BusLayoutRule, AcceptsOnlyEqualMonoOrStereoMainBuses)
{
    VelmarchAudioProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses = GetParam().inputs;
    layout.outputBuses = GetParam().outputs;

    // Accepted only when the input and output main sets are equal and mono or stereo. Equal 5.1
    // and discrete sets are refused, and so is a missing bus on either side.
    EXPECT_EQ (processor.isBusesLayoutSupported (layout), GetParam().supported);
}

INSTANTIATE_TEST_SUITE_P (
    Layouts, BusLayoutRule,
    ::testing::Values (
        LayoutCase { "MonoMono", { Set::mono() }, { Set::mono() }, true },
        LayoutCase { "StereoStereo", { Set::stereo() }, { Set::stereo() }, true },
        LayoutCase { "MonoStereo", { Set::mono() }, { Set::stereo() }, false },
        LayoutCase { "StereoMono", { Set::stereo() }, { Set::mono() }, false },
        LayoutCase { "NoneStereo", {}, { Set::stereo() }, false },
        LayoutCase { "StereoNone", { Set::stereo() }, {}, false },
        LayoutCase { "NoneNone", {}, {}, false },
        LayoutCase { "SurroundSurround", { Set::create5point1() }, { Set::create5point1() }, false },
        LayoutCase { "DiscreteDiscrete", { Set::discreteChannels (2) }, { Set::discreteChannels (2) }, false },
        LayoutCase { "DiscreteOneOne", { Set::discreteChannels (1) }, { Set::discreteChannels (1) }, false }),
    [] (const auto& param) { return std::string (param.param.name); });

TEST (ProcessorShell, RefusedLayoutKeepsTheCurrentOne)
{
    VelmarchAudioProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses = { Set::mono() };
    layout.outputBuses = { Set::stereo() };

    // The refused layout returns false and leaves both buses at the stereo layout they had from
    // construction.
    EXPECT_FALSE (processor.setBusesLayout (layout));
    EXPECT_EQ (processor.getBusesLayout().getMainOutputChannelSet(), Set::stereo());
    EXPECT_EQ (processor.getBusesLayout().getMainInputChannelSet(), Set::stereo());
}

TEST (ProcessorShell, StartsWithFiveModelFilesTheDefaultPresetAndAQuietMeter)
{
    VelmarchAudioProcessor processor;

    ASSERT_NE (processor.presetManager, nullptr);
    // A new processor's state tree already names the Default preset and is marked unmodified.
    EXPECT_EQ (processor.valueTreeState->state["Current_Selected_Preset"].toString(), "Default");
    EXPECT_FALSE ((bool) processor.valueTreeState->state["Preset_Has_Been_Modified"]);

    const auto& files = processor.getModelFiles();
    ASSERT_EQ (files.size(), 5);
    for (int position = 0; position < 5; ++position)
        EXPECT_EQ (files[position].getFileName(), "Wm3" + juce::String (position + 1) + ".json");
    EXPECT_EQ (processor.meterLevel.load(), 0.0f);
}

TEST (ProcessorShell, EveryCreateEditorCallMakesANewEditor)
{
    VelmarchAudioProcessor processor;

    std::unique_ptr<juce::AudioProcessorEditor> first (processor.createEditor());
    std::unique_ptr<juce::AudioProcessorEditor> second (processor.createEditor());

    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    // Each call hands a new editor to the caller, so the two pointers must differ.
    EXPECT_NE (first.get(), second.get());
}

TEST (ProcessorShell, TwoProcessorsHaveTheirOwnParameters)
{
    VelmarchAudioProcessor first;
    VelmarchAudioProcessor second;

    // Normalised 1.0 maps to the end of boostKnob's 0 to 4 range, giving 4.0 raw. The second
    // instance keeps its 0 default.
    first.valueTreeState->getParameter ("boostKnob")->setValueNotifyingHost (1.0f);

    EXPECT_EQ (first.valueTreeState->getRawParameterValue ("boostKnob")->load(), 4.0f);
    EXPECT_EQ (second.valueTreeState->getRawParameterValue ("boostKnob")->load(), 0.0f);
}

TEST (ProcessorShell, CreatePluginFilterMakesTheProcessor)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());

    ASSERT_NE (dynamic_cast<VelmarchAudioProcessor*> (processor.get()), nullptr);
}
// Holds the message thread inside the parameter tree's timer callback for a
// while, the first time the callback writes a value into the tree.
class SlowTreeListener : public juce::ValueTree::Listener
{
public:
    // Only the first property change blocks. Later changes, including any made during teardown,
    // return at once.
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override
    {
        if (entered.getValue())
            return;
        entered = true;
        callbackRunning.signal();
        // 100 ms keeps this callback on the message thread's stack while the host thread destroys
        // the processor.
        juce::Thread::sleep (100);
    }

    // Signalled from inside the callback so that the host thread starts its reset at that moment.
    juce::WaitableEvent callbackRunning;

private:
    juce::Value entered { false };
};

// A host that frees instances on a thread of its own while the message
// thread is inside the parameter tree's timer callback: the destruction must
// wait for the callback instead of freeing the tree under it (which crashes,
// or shows under AddressSanitizer and ThreadSanitizer).
TEST (ProcessorShell, ProcessorsCanBeDestroyedOnAnotherThreadWhileTheirTimersRun)
{
    // Three rounds, each with a new listener and processor, so the overlap between callback and
    // destruction is tried more than once.
    for (int round = 0; round < 3; ++round)
    {
        SlowTreeListener listener;
        auto processor = std::make_unique<VelmarchAudioProcessor>();
        // The listener is added before the change so that the timer's write into the tree reaches
        // it.
        processor->valueTreeState->state.addListener (&listener);
        // Parameter 1 is driveKnob. The change arms the tree's timer, whose callback later writes
        // into the state on the message thread.
        processor->getParameters()[1]->setValueNotifyingHost (0.25f);

        std::atomic<bool> destroyed { false };
        std::thread host ([&] {
            // Waits up to five seconds for the callback to be entered. A timeout fails the
            // expectation but the reset still runs.
            EXPECT_TRUE (listener.callbackRunning.wait (5000));
            processor.reset();
            destroyed = true;
        });

        // Dispatching runs the timer callback and anything the destruction posts, until the host
        // thread sets destroyed.
        while (! destroyed)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        host.join();
    }
}

// A host that destroys an instance on a thread of its own and waits for that
// thread on the message thread (joins it), so that no message is dispatched
// meanwhile: the destruction must end all the same, and remove the model
// files.
TEST (ProcessorShell, ADestructionThatTheMessageThreadWaitsForEnds)
{
    auto processor = std::make_unique<VelmarchAudioProcessor>();
    // A parameter change arms the parameter tree's timer.
    processor->getParameters()[1]->setValueNotifyingHost (0.25f);
    // Copied before the reset, because the processor is gone afterwards.
    const auto modelFiles = processor->getModelFiles();
    ASSERT_TRUE (modelFiles[0].existsAsFile());

    std::promise<void> destroyed;
    auto destruction = destroyed.get_future();
    std::thread host ([&] {
        processor.reset();
        destroyed.set_value();
    });

    // Waiting with a bound instead of joining lets the test end when the
    // destruction waits for the message thread: it is let through below.
    const bool endedWhileWaitedFor = destruction.wait_for (std::chrono::seconds (10)) == std::future_status::ready;
    // If the destruction did need the message thread, dispatching here lets it finish, so the join
    // below cannot hang.
    while (destruction.wait_for (std::chrono::seconds (0)) != std::future_status::ready)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    host.join();

    // Checked only after the loop, so a failed bound still lets the thread end before the test
    // does.
    EXPECT_TRUE (endedWhileWaitedFor);
    // Each of the five model files must be gone once the processor is destroyed.
    for (const auto& file : modelFiles)
        EXPECT_FALSE (file.existsAsFile()) << file.getFullPathName();
}
} // namespace
