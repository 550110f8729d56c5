// The VST3 and LV2 bundles as a host on Linux sees them, loaded through
// JUCE's hosting classes: name, parameters, bus layouts, sound against the
// processor driven directly, state, repeated preparation and the editor.

#include "PluginFormats.h"

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
using PluginFormats::Format;

// What a host shows of one parameter: its name, its text at both ends of the
// range, its default as a normalised value.
struct ShownParameter
{
    std::string id;
    std::string name;
    std::string textAtMinimum;
    std::string textAtMaximum;
    float normalisedDefault;
};

// The plug-in's ten parameters, in the order of creation, as JUCE's VST3
// host shows them: the texts are the processor's own, with the decimals of
// each parameter's step. JUCE's VST3 wrapper adds its own "Bypass" behind
// them.
const std::vector<ShownParameter> vst3Parameters {
    { "outputKnob", "Output Knob", "0.0000", "0.5000", 0.8f },
    { "driveKnob", "Drive", "0.0000", "0.5000", 0.2f },
    { "intrimKnob", "Input Adj", "-12.0", "12.0", 0.5f },
    { "outtrimKnob", "Output Adj", "-12.0", "12.0", 0.5f },
    { "drymixKnob", "Dry Mix", "-100.0", "12.0", 0.0f },
    { "lpKnob", "Low Pass", "2000.0", "20000.0", 1.0f },
    { "hpKnob", "High Pass", "20.0", "2000.0", 0.0f },
    { "modelKnob", "Model", "0", "4", 0.0f },
    { "boostKnob", "Boost", "0", "4", 0.0f },
    { "linkOnOfFButton", "Link", "Off", "On", 1.0f },
    { "(wrapper)", "Bypass", "Off", "On", 0.0f },
};

// JUCE's LV2 host writes the plain value as text, and lists the parameters
// sorted by their URIs, which share the plug-in's prefix: sorted by ID. The
// LV2 wrapper's "enabled" port comes first, shown as "Bypass".
const std::vector<ShownParameter> lv2Parameters {
    { "(wrapper)", "Bypass", "Off", "On", 0.0f },
    { "boostKnob", "Boost", "0", "4", 0.0f },
    { "driveKnob", "Drive", "0", "0.5", 0.2f },
    { "drymixKnob", "Dry Mix", "-100", "12", 0.0f },
    { "hpKnob", "High Pass", "20", "2000", 0.0f },
    { "intrimKnob", "Input Adj", "-12", "12", 0.5f },
    { "linkOnOfFButton", "Link", "Off", "On", 1.0f },
    { "lpKnob", "Low Pass", "2000", "20000", 1.0f },
    { "modelKnob", "Model", "0", "4", 0.0f },
    { "outputKnob", "Output Knob", "0", "0.5", 0.8f },
    { "outtrimKnob", "Output Adj", "-12", "12", 0.5f },
};

const std::vector<ShownParameter>& expectedParameters (Format format)
{
    return format == Format::vst3 ? vst3Parameters : lv2Parameters;
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (100) == name)
            return parameter;
    ADD_FAILURE() << "no parameter named " << name;
    return nullptr;
}

// A parameter, found by its name, and the normalised value to give it.
struct Setting
{
    const char* name;
    float normalised;
};

void applySettings (juce::AudioProcessor& processor, const std::vector<Setting>& settings)
{
    for (const auto& setting : settings)
        if (auto* parameter = parameterNamed (processor, setting.name))
            parameter->setValueNotifyingHost (setting.normalised);
}

// Two seconds of tones and a little noise, peak about 0.5, different per
// channel.
juce::AudioBuffer<float> testSignal (int numChannels, int numSamples, double sampleRate)
{
    juce::AudioBuffer<float> signal (numChannels, numSamples);
    juce::Random random (1234);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
        {
            const double t = i / sampleRate;
            const auto tau = 2.0 * juce::MathConstants<double>::pi;
            signal.setSample (channel, i,
                              (float) (0.2 * std::sin (tau * (220.0 + 110.0 * channel) * t)
                                       + 0.15 * std::sin (tau * 1250.0 * t)
                                       + 0.1 * std::sin (tau * 5100.0 * t)
                                       + 0.05 * (random.nextFloat() * 2.0f - 1.0f)));
        }
    return signal;
}

bool useLayout (juce::AudioProcessor& processor, const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return processor.setBusesLayout (layout);
}

// Runs `input` through `processor` in blocks of `blockSize`, as a host does.
juce::AudioBuffer<float> render (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input, int blockSize)
{
    juce::AudioBuffer<float> output (input.getNumChannels(), input.getNumSamples());
    juce::AudioBuffer<float> block (input.getNumChannels(), blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        const int length = juce::jmin (blockSize, input.getNumSamples() - start);
        block.setSize (input.getNumChannels(), length, false, false, true);
        for (int channel = 0; channel < input.getNumChannels(); ++channel)
            block.copyFrom (channel, 0, input, channel, start, length);
        {
            const juce::ScopedLock lock (processor.getCallbackLock());
            if (processor.isSuspended())
                block.clear();
            else
                processor.processBlock (block, midi);
        }
        for (int channel = 0; channel < input.getNumChannels(); ++channel)
            output.copyFrom (channel, start, block, channel, 0, length);
    }
    return output;
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const auto difference = std::abs (a.getSample (channel, i) - b.getSample (channel, i));
            largest = std::isnan (difference) ? INFINITY : juce::jmax (largest, difference);
        }
    return largest;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;
    return true;
}

class FormatHost : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        plugin = PluginFormats::load (GetParam());
        ASSERT_NE (plugin, nullptr);
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_P (FormatHost, ShowsTheNameAndTheTenParameters)
{
    EXPECT_EQ (plugin->getName(), "Zentrile");

    const auto& expected = expectedParameters (GetParam());
    const auto parameters = plugin->getParameters();
    ASSERT_EQ (parameters.size(), (int) expected.size());
    for (size_t index = 0; index < expected.size(); ++index)
    {
        const auto& shown = expected[index];
        auto* parameter = parameters[(int) index];
        SCOPED_TRACE (shown.id);
        EXPECT_EQ (parameter->getName (100), juce::String (shown.name));
        EXPECT_EQ (parameter->getText (0.0f, 100), juce::String (shown.textAtMinimum));
        EXPECT_EQ (parameter->getText (1.0f, 100), juce::String (shown.textAtMaximum));
        EXPECT_NEAR (parameter->getDefaultValue(), shown.normalisedDefault, 1e-6f);
        EXPECT_NEAR (parameter->getValue(), shown.normalisedDefault, 1e-6f);
    }
}

// The program names that a host lists: a VST3 host (and the format's
// validator) reads the component's program list, which JUCE's own VST3 host
// leaves aside for a single program; an LV2 host reads the presets that the
// bundle's description lists.
juce::StringArray programNames (Format format, juce::AudioPluginInstance& plugin)
{
    juce::StringArray names;
    if (format == Format::lv2)
    {
        for (int index = 0; index < plugin.getNumPrograms(); ++index)
            names.add (plugin.getProgramName (index));
        return names;
    }

    struct ComponentOf : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    plugin.getExtensions (visitor);
    Steinberg::Vst::IUnitInfo* units = nullptr;
    if (visitor.component == nullptr
        || visitor.component->queryInterface (Steinberg::Vst::IUnitInfo::iid, (void**) &units) != Steinberg::kResultOk)
        return names;

    for (Steinberg::int32 list = 0; list < units->getProgramListCount(); ++list)
    {
        Steinberg::Vst::ProgramListInfo info {};
        if (units->getProgramListInfo (list, info) != Steinberg::kResultOk)
            continue;
        for (Steinberg::int32 program = 0; program < info.programCount; ++program)
        {
            Steinberg::Vst::String128 name {};
            if (units->getProgramName (info.id, program, name) == Steinberg::kResultOk)
                names.add (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))));
        }
    }
    units->release();
    return names;
}

TEST_P (FormatHost, ListsOneProgramNamedDefault)
{
    EXPECT_EQ (programNames (GetParam(), *plugin), juce::StringArray ("Default"));
}

// A VST3 host negotiates the layout: mono and stereo, the same on both
// sides. An LV2 plug-in has a fixed set of ports, and JUCE's LV2 wrapper
// declares those of the default layout: stereo only.
TEST_P (FormatHost, AcceptsTheLayoutsItsFormatCanCarry)
{
    using Set = juce::AudioChannelSet;
    EXPECT_EQ (useLayout (*plugin, Set::mono(), Set::mono()), GetParam() == Format::vst3);
    EXPECT_TRUE (useLayout (*plugin, Set::stereo(), Set::stereo()));
    EXPECT_FALSE (useLayout (*plugin, Set::mono(), Set::stereo()));
    EXPECT_FALSE (useLayout (*plugin, Set::stereo(), Set::mono()));
    EXPECT_FALSE (useLayout (*plugin, Set::quadraphonic(), Set::quadraphonic()));
    EXPECT_FALSE (useLayout (*plugin, Set::create5point1(), Set::create5point1()));
    EXPECT_TRUE (useLayout (*plugin, Set::stereo(), Set::stereo()));
}

TEST_P (FormatHost, PlaysMonoWhereItsFormatCarriesMono)
{
    if (GetParam() != Format::vst3)
        GTEST_SKIP() << "LV2: stereo only";

    ASSERT_TRUE (useLayout (*plugin, juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono()));
    plugin->prepareToPlay (48000.0, 512);
    const auto input = testSignal (1, 8192, 48000.0);
    const auto hosted = render (*plugin, input, 512);

    auto direct = std::make_unique<VelmarchAudioProcessor>();
    ASSERT_TRUE (useLayout (*direct, juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono()));
    direct->setRateAndBufferSizeDetails (48000.0, 512);
    direct->prepareToPlay (48000.0, 512);
    const auto expected = render (*direct, input, 512);

    EXPECT_GT (expected.getMagnitude (0, expected.getNumSamples()), 0.01f);
    EXPECT_LE (largestDifference (hosted, expected), 1e-6f);
}

struct SoundCase
{
    const char* name;
    std::vector<Setting> settings;
};

class FormatHostSound : public ::testing::TestWithParam<std::tuple<Format, SoundCase>>
{
};

TEST_P (FormatHostSound, EqualsTheProcessorDrivenDirectly)
{
    const auto [format, soundCase] = GetParam();
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    const auto input = testSignal (2, (int) rate, rate);

    auto plugin = PluginFormats::load (format, rate, blockSize);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (useLayout (*plugin, juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()));
    plugin->prepareToPlay (rate, blockSize);
    applySettings (*plugin, soundCase.settings);
    const auto hosted = render (*plugin, input, blockSize);
    plugin->releaseResources();

    auto direct = std::make_unique<VelmarchAudioProcessor>();
    direct->setRateAndBufferSizeDetails (rate, blockSize);
    direct->prepareToPlay (rate, blockSize);
    applySettings (*direct, soundCase.settings);
    const auto expected = render (*direct, input, blockSize);

    EXPECT_GT (expected.getMagnitude (0, expected.getNumSamples()), 0.01f);
    EXPECT_LE (largestDifference (hosted, expected), 1e-6f);
}

// Boost 3 and drive 0.4 as normalised values of their ranges 0-4 and 0-0.5.
INSTANTIATE_TEST_SUITE_P (Formats, FormatHostSound,
                          ::testing::Combine (::testing::Values (Format::vst3, Format::lv2),
                                              ::testing::Values (SoundCase { "Defaults", {} },
                                                                 SoundCase { "Boost3Drive04", { { "Boost", 0.75f }, { "Drive", 0.8f } } })),
                          [] (const auto& info) {
                              return std::string (PluginFormats::nameOf (std::get<0> (info.param))) + "_" + std::get<1> (info.param).name;
                          });

TEST_P (FormatHost, StateRestoresEveryParameterAndThePresetPropertiesInAFreshInstance)
{
    const auto format = GetParam();

    // A state with every parameter away from its default and both preset
    // properties set, made by the processor itself and handed to the host
    // inside the host's own state format.
    auto direct = std::make_unique<VelmarchAudioProcessor>();
    // clang-format off
    const std::vector<Setting> settings { { "Output Knob", 0.3f }, { "Drive", 0.62f }, { "Input Adj", 0.25f },
                                          { "Output Adj", 0.7f }, { "Dry Mix", 0.4f }, { "Low Pass", 0.6f },
                                          { "High Pass", 0.1f }, { "Model", 0.5f }, { "Boost", 0.25f },
                                          { "Link", 0.0f } };
    // clang-format on
    applySettings (*direct, settings);
    auto tree = direct->valueTreeState->copyState(); // brings the tree up to date with the parameters
    tree.setProperty (direct->presetManager->currentPresetId, "Night Drive", nullptr);
    tree.setProperty (direct->presetManager->presetModifiedId, true, nullptr);
    juce::MemoryBlock craftedBlob;
    {
        juce::MemoryOutputStream stream (craftedBlob, false);
        tree.writeToStream (stream);
    }

    // JUCE's LV2 host learns the plug-in's parameter values from what the
    // plug-in reports while it plays, and hands parameter changes over in
    // the next block: every step plays a block, as a host always does.
    constexpr int blockSize = 512;
    const auto block = testSignal (2, blockSize, 48000.0);
    const auto prepare = [&] (juce::AudioProcessor& instance) {
        ASSERT_TRUE (useLayout (instance, juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()));
        instance.prepareToPlay (48000.0, blockSize);
    };

    prepare (*plugin);
    juce::MemoryBlock hostState;
    plugin->getStateInformation (hostState);
    const auto crafted = PluginFormats::withPluginBlob (format, hostState, craftedBlob);
    ASSERT_GT (crafted.getSize(), 0u);
    plugin->setStateInformation (crafted.getData(), (int) crafted.getSize());
    render (*plugin, block, blockSize);
    for (const auto& setting : settings)
        if (auto* parameter = parameterNamed (*plugin, setting.name))
            EXPECT_NEAR (parameter->getValue(), setting.normalised, 1e-4f) << setting.name;

    // A change made just before the save must be in it.
    applySettings (*plugin, { { "Drive", 0.9f } });
    render (*plugin, block, blockSize);
    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);

    auto fresh = PluginFormats::load (format);
    ASSERT_NE (fresh, nullptr);
    prepare (*fresh);
    fresh->setStateInformation (saved.getData(), (int) saved.getSize());
    render (*fresh, block, blockSize);

    for (auto* parameter : plugin->getParameters())
        if (auto* restored = parameterNamed (*fresh, parameter->getName (100)))
            EXPECT_NEAR (restored->getValue(), parameter->getValue(), 1e-6f) << parameter->getName (100);
    if (auto* drive = parameterNamed (*fresh, "Drive"))
        EXPECT_NEAR (drive->getValue(), 0.9f, 1e-6f);

    juce::MemoryBlock freshState;
    fresh->getStateInformation (freshState);
    const auto restoredBlob = PluginFormats::pluginBlobIn (format, freshState);
    const auto restored = juce::ValueTree::readFromData (restoredBlob.getData(), restoredBlob.getSize());
    ASSERT_TRUE (restored.isValid());
    EXPECT_EQ (restored.getProperty ("Current_Selected_Preset").toString(), "Night Drive");
    EXPECT_TRUE ((bool) restored.getProperty ("Preset_Has_Been_Modified"));
}

TEST_P (FormatHost, PreparesReleasesAndPreparesAgainAtEveryRateAndBlockSize)
{
    ASSERT_TRUE (useLayout (*plugin, juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()));
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const int blockSize : { 1, 17, 2048 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + juce::String (blockSize));
            const auto input = testSignal (2, juce::jmax (4 * blockSize, 2048), rate);
            for (int round = 0; round < 2; ++round)
            {
                plugin->setRateAndBufferSizeDetails (rate, blockSize);
                plugin->prepareToPlay (rate, blockSize);
                const auto output = render (*plugin, input, blockSize);
                plugin->releaseResources();
                EXPECT_TRUE (allFinite (output));
            }
        }
}

// The plug-in's window as a host shows it, opened and closed again.
//
// JUCE's window embedding on Linux, which its VST3 and LV2 hosts put around
// the plug-in's window, answers a change of that window's geometry with a
// deferred call holding a plain pointer to the embedding. A call still
// queued when the host's editor is deleted runs later on freed memory. So
// the editor is deleted by a message of its own: the calls queued before it
// run first, while the editor exists, and a dispatch runs the queued
// messages before it reads the window events that could queue more (the
// message queue's descriptor is opened with the framework, before the
// display connection, and the event loop serves descriptors in ascending
// order); events that arrive for the deleted embedding are dropped.
class HostedEditor
{
public:
    explicit HostedEditor (juce::AudioPluginInstance& plugin) : editor (plugin.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;
        editor->setVisible (true);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        settle();
    }

    ~HostedEditor()
    {
        if (editor != nullptr)
        {
            editor->removeFromDesktop();
            auto closed = std::make_shared<bool> (false);
            juce::MessageManager::callAsync ([toDelete = std::shared_ptr<juce::AudioProcessorEditor> (std::move (editor)), closed]() mutable {
                toDelete.reset();
                *closed = true;
            });

            // Generous: a loaded machine takes seconds for a dispatch.
            const auto deadline = juce::Time::getMillisecondCounter() + 60000;
            while (! *closed && juce::Time::getMillisecondCounter() < deadline)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }
        settle();
    }

    static void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (300); }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

TEST_P (FormatHost, OpensAndClosesTheEditorWhereADisplayIsAvailable)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display (CI runs this under xvfb-run)";

    ASSERT_TRUE (plugin->hasEditor());
    {
        HostedEditor hosted (*plugin);
        ASSERT_NE (hosted.editor, nullptr);
        EXPECT_GT (hosted.editor->getWidth(), 0);
        EXPECT_GT (hosted.editor->getHeight(), 0);
    }
    EXPECT_EQ (plugin->getActiveEditor(), nullptr);
}

// A size of the design's aspect, within a quarter of and the full design
// size: one the resizer corner reaches.
::testing::AssertionResult isAllowedSize (juce::Rectangle<int> size)
{
    const double exactHeight = size.getWidth() * 1476.0 / 2548.0;
    if (size.getWidth() >= 637 && size.getWidth() <= 2548 && size.getHeight() >= 369 && size.getHeight() <= 1476
        && std::abs (exactHeight - size.getHeight()) < 1.0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << size.getWidth() << " x " << size.getHeight() << " is not an allowed size";
}

class FormatHostResize : public ::testing::TestWithParam<std::tuple<Format, juce::Rectangle<int>>>
{
};

// The host's window resized as a user drags its frame: the host asks the
// plug-in through its format's size check and hands the size over. (That
// the size is stored and reopens is for the editor's own tests: the plug-in
// in this host keeps its settings where every other process can write them.)
TEST_P (FormatHostResize, EndsAtAnAllowedSizeInsideTheHostsWindow)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display (CI runs this under xvfb-run)";

    const auto [format, wanted] = GetParam();
    auto plugin = PluginFormats::load (format);
    ASSERT_NE (plugin, nullptr);

    HostedEditor hosted (*plugin);
    ASSERT_NE (hosted.editor, nullptr);
    hosted.editor->setSize (wanted.getWidth(), wanted.getHeight());
    HostedEditor::settle();

    const auto settled = hosted.editor->getLocalBounds();
    EXPECT_TRUE (isAllowedSize (settled));
    if (wanted.getWidth() >= 637 && wanted.getHeight() >= 369)
        EXPECT_TRUE (wanted.contains (settled)) << settled.toString().toStdString();
}

// JUCE's VST3 host asks checkSizeConstraint before onSize.
INSTANTIATE_TEST_SUITE_P (Formats, FormatHostResize,
                          ::testing::Values (std::tuple (Format::vst3, juce::Rectangle<int> (1200, 566)),
                                             std::tuple (Format::vst3, juce::Rectangle<int> (500, 266))),
                          [] (const auto& info) {
                              const auto size = std::get<1> (info.param);
                              return std::string (PluginFormats::nameOf (std::get<0> (info.param))) + "_"
                                     + std::to_string (size.getWidth()) + "x" + std::to_string (size.getHeight());
                          });

INSTANTIATE_TEST_SUITE_P (Formats, FormatHost, ::testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& info) { return std::string (PluginFormats::nameOf (info.param)); });
} // namespace
