// The stand-in library as a host sees it: loaded with dlopen, instances
// made by its two factory exports, driven only through the C interface.

#include "tests/platform/ExpectedParameters.h"
#include "tests/platform/StandInLibrary.h"
#include "tests/support/AllocationCounter.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

namespace
{
using namespace StandInLibrary;

// Instances are initialised with this maximum block size; a render of more frames is refused.
constexpr uint32_t libraryBlockSize = 256;

// Renders `frames` of seeded noise in `channels` channels through `instance`
// into separate output buffers; returns the input and the output.
struct RenderedBlock
{
    std::vector<std::vector<float>> input, output;
    ZentrileAUStatus status;
};

RenderedBlock renderNoise (ZentrileAUInstance& instance, uint32_t channels, uint32_t frames = libraryBlockSize)
{
    // The outputs start at 9.0 and are separate from the inputs, so a bypass must actually copy
    // the input for the two to compare equal.
    RenderedBlock block { std::vector<std::vector<float>> (channels, std::vector<float> (frames)),
                          std::vector<std::vector<float>> (channels, std::vector<float> (frames, 9.0f)),
                          ZentrileAUStatusOk };
    // With a fixed seed, every call renders the same noise. random() % 2001 gives 0 to 2000;
    // subtracting 1000 and dividing by 2000 gives samples from -0.5 to 0.5.
    std::mt19937 random (7);
    for (auto& channel : block.input)
        for (auto& sample : channel)
            sample = (float) ((int) (random() % 2001) - 1000) / 2000.0f;

    std::vector<const float*> in;
    std::vector<float*> out;
    for (uint32_t c = 0; c < channels; ++c)
    {
        in.push_back (block.input[c].data());
        out.push_back (block.output[c].data());
    }
    block.status = instance.render (&instance, in.data(), out.data(), frames);
    return block;
}

TEST (StandInLibrary, ExportsOnlyTheTwoFactories)
{
    EXPECT_NE (factory ("ZentrileAUFactory"), nullptr);
    EXPECT_NE (factory ("JuceAUFactory"), nullptr);
    // A JUCE plugin's usual entry point and a JUCE symbol must both be absent, so only the two
    // factories are visible.
    EXPECT_EQ (factory ("createPluginFilter"), nullptr);
    EXPECT_EQ (factory ("_ZN4juce14MessageManager11getInstanceEv"), nullptr) << "JUCE stays local";
}

TEST (StandInLibrary, BothFactoriesMakeIndependentInstancesOfThePlugin)
{
    const auto first = create ("ZentrileAUFactory");
    const auto second = create ("JuceAUFactory");
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    // The two factories must give two distinct instances.
    ASSERT_NE (first.get(), second.get());

    for (auto* instance : { first.get(), second.get() })
    {
        ZentrileAUDescription description {};
        instance->getDescription (instance, &description);
        EXPECT_STREQ (description.name, "Zentrile");
        EXPECT_EQ (instance->getParameterCount (instance), 10u);
    }

    setValue (*first, "hpKnob", 440.0f);
    EXPECT_EQ (valueOf (*first, "hpKnob"), 440.0f);
    // The second instance still shows hpKnob's default of 20, so instances share no parameter
    // state.
    EXPECT_EQ (valueOf (*second, "hpKnob"), 20.0f);

    first->setBypass (first.get(), 1);
    EXPECT_EQ (second->getBypass (second.get()), 0);

    ASSERT_EQ (first->initialise (first.get(), 48000.0, libraryBlockSize, 1), ZentrileAUStatusOk);
    // Initialising the first instance leaves the second uninitialised.
    EXPECT_EQ (renderNoise (*second, 2).status, ZentrileAUStatusUninitialised);
}

TEST (StandInLibrary, FactoriesRefuseAnotherInterfaceVersion)
{
    for (const auto* name : { "ZentrileAUFactory", "JuceAUFactory" })
    {
        const auto function = factory (name);
        ASSERT_NE (function, nullptr);
        // A factory asked for any other interface version gives no instance.
        EXPECT_EQ (function (ZENTRILE_AU_INTERFACE_VERSION + 1), nullptr) << name;
    }
}

TEST (StandInLibrary, ListsTheTenParametersWithHostIdentifiersFromTheirIds)
{
    const auto instance = create();
    ASSERT_NE (instance, nullptr);
    ASSERT_EQ (instance->getParameterCount (instance.get()), ExpectedParameters::ids.size());

    for (uint32_t index = 0; index < ExpectedParameters::ids.size(); ++index)
    {
        const auto& id = ExpectedParameters::ids[index];
        ZentrileAUParameterInfo info {};
        ASSERT_EQ (instance->getParameterInfo (instance.get(), index, &info), ZentrileAUStatusOk);

        EXPECT_EQ (info.identifier, id) << "position " << index;
        EXPECT_EQ (info.hostIdentifier, ExpectedParameters::hostIdentifier (id)) << id;
        EXPECT_EQ (info.label, id) << "the label is the ID";

        float value = 0.0f;
        ASSERT_EQ (instance->getParameter (instance.get(), info.hostIdentifier, &value), ZentrileAUStatusOk);
        EXPECT_EQ (value, info.defaultValue) << id << " starts at its default";
    }

    ZentrileAUParameterInfo beyond {};
    // Index 10 is one past the last of the ten parameters.
    EXPECT_EQ (instance->getParameterInfo (instance.get(), 10, &beyond), ZentrileAUStatusUnknownParameter);
}

TEST (StandInLibrary, ParametersAreAddressedByHostIdentifierInTheirOwnUnits)
{
    const auto instance = create();
    ASSERT_NE (instance, nullptr);

    setValue (*instance, "drymixKnob", -6.5f);
    EXPECT_EQ (valueOf (*instance, "drymixKnob"), -6.5f);
    setValue (*instance, "boostKnob", 7.0f);
    // 7 is clamped to 4, and 1.4 is snapped down to 1, so this parameter takes only certain
    // values.
    EXPECT_EQ (valueOf (*instance, "boostKnob"), 4.0f) << "clamped";
    setValue (*instance, "boostKnob", 1.4f);
    EXPECT_EQ (valueOf (*instance, "boostKnob"), 1.0f) << "snapped";
    setValue (*instance, "linkOnOfFButton", 0.0f);
    EXPECT_EQ (valueOf (*instance, "linkOnOfFButton"), 0.0f);

    float value = 0.0f;
    // This is the host identifier derived from an id that no parameter has.
    const auto unused = ExpectedParameters::hostIdentifier ("noSuchKnob");
    EXPECT_EQ (instance->getParameter (instance.get(), unused, &value), ZentrileAUStatusUnknownParameter);
    EXPECT_EQ (instance->setParameter (instance.get(), unused, 1.0f), ZentrileAUStatusUnknownParameter);
}

TEST (StandInLibrary, SavedStateCarriesParametersToAnotherInstance)
{
    const auto source = create();
    const auto target = create();
    ASSERT_NE (source, nullptr);
    ASSERT_NE (target, nullptr);

    const auto before = savedBlob (*source);
    ASSERT_FALSE (before.empty());

    // The parameter tree copies new values into its state from a timer on
    // the library's message thread; wait until the blob shows the change.
    setValue (*source, "hpKnob", 200.0f);
    auto blob = before;
    // The blob is polled every 20 ms for at most 5 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    while (blob == before && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        blob = savedBlob (*source);
    }
    ASSERT_NE (blob, before) << "the new value never reached the saved state";

    MemoryStateDictionary dictionary;
    dictionary.entries[ZENTRILE_AU_STATE_KEY] = blob;
    ASSERT_EQ (target->restoreState (target.get(), dictionary.get()), ZentrileAUStatusOk);
    EXPECT_EQ (valueOf (*target, "hpKnob"), 200.0f);
}

TEST (StandInLibrary, RestoreLeavesTheStateAloneWithoutANonEmptyBlob)
{
    const auto instance = create();
    ASSERT_NE (instance, nullptr);
    setValue (*instance, "lpKnob", 5000.0f);

    // The missing dictionary has no entry at all, while the empty one has an empty blob under the
    // key; both must return Ok and leave lpKnob at 5000.
    MemoryStateDictionary missing, empty;
    empty.entries[ZENTRILE_AU_STATE_KEY] = {};
    ASSERT_EQ (instance->restoreState (instance.get(), missing.get()), ZentrileAUStatusOk);
    ASSERT_EQ (instance->restoreState (instance.get(), empty.get()), ZentrileAUStatusOk);

    EXPECT_EQ (valueOf (*instance, "lpKnob"), 5000.0f);
}

class StandInBypassTest : public ::testing::TestWithParam<uint32_t>
{
};

TEST_P (StandInBypassTest, BypassedInstancePassesTheInputThrough)
{
    const auto channels = GetParam();
    const auto instance = create();
    ASSERT_NE (instance, nullptr);
    // A trim of -12 would change the level, so an output equal to the input shows that the block
    // was bypassed.
    setValue (*instance, "outtrimKnob", -12.0f); // would change the level if processed
    ASSERT_EQ (instance->initialise (instance.get(), 44100.0, libraryBlockSize, channels), ZentrileAUStatusOk);

    instance->setBypass (instance.get(), 1);
    EXPECT_EQ (instance->getBypass (instance.get()), 1);

    // Four blocks check more than the first one.
    for (int block = 0; block < 4; ++block)
    {
        const auto rendered = renderNoise (*instance, channels);
        ASSERT_EQ (rendered.status, ZentrileAUStatusOk);
        EXPECT_EQ (rendered.output, rendered.input) << "block " << block;
    }
}

INSTANTIATE_TEST_SUITE_P (Channels, StandInBypassTest, ::testing::Values (1u, 2u));

TEST (StandInLibrary, RenderFollowsTheLifecycleAndTheBusRule)
{
    const auto instance = create();
    ASSERT_NE (instance, nullptr);

    EXPECT_EQ (renderNoise (*instance, 2).status, ZentrileAUStatusUninitialised);
    // Three channels are refused, since the output bus takes one or two.
    EXPECT_EQ (instance->initialise (instance.get(), 48000.0, libraryBlockSize, 3), ZentrileAUStatusUnsupportedLayout);

    ASSERT_EQ (instance->initialise (instance.get(), 48000.0, libraryBlockSize, 2), ZentrileAUStatusOk);
    // 257 frames is one more than the block size given to initialise; 256 and 1 frames are
    // accepted.
    EXPECT_EQ (renderNoise (*instance, 2, libraryBlockSize + 1).status, ZentrileAUStatusTooManyFrames);
    EXPECT_EQ (renderNoise (*instance, 2, libraryBlockSize).status, ZentrileAUStatusOk);
    EXPECT_EQ (renderNoise (*instance, 2, 1).status, ZentrileAUStatusOk);

    ZentrileAUBusInfo input {}, output {};
    // Bus index 1 is the input and 0 the output.
    ASSERT_EQ (instance->getBusInfo (instance.get(), 1, &input), ZentrileAUStatusOk);
    ASSERT_EQ (instance->getBusInfo (instance.get(), 0, &output), ZentrileAUStatusOk);
    EXPECT_STREQ (input.name, "Input");
    EXPECT_STREQ (output.name, "Output");
    EXPECT_EQ (output.numChannels, 2u);
    EXPECT_EQ (output.minChannels, 1u);
    EXPECT_EQ (output.maxChannels, 2u);

    instance->uninitialise (instance.get());
    EXPECT_EQ (renderNoise (*instance, 2).status, ZentrileAUStatusUninitialised);
}

TEST (StandInLibrary, SteadyRenderingAllocatesNothing)
{
    // The handle lives outside the scope, so this count covers only the creation.
    PluginInstanceHandle instance;
    {
        // The counter sees the library's allocations too: it replaces the
        // process's operator new, which the library's code calls as well.
        AllocationCounter::Scope creation;
        instance = create();
        // A count above zero shows that the counter sees the library's allocations.
        ASSERT_GT (creation.allocations(), 0);
    }
    ASSERT_NE (instance, nullptr);
    ASSERT_EQ (instance->initialise (instance.get(), 48000.0, libraryBlockSize, 2), ZentrileAUStatusOk);
    // The first render happens before counting starts.
    ASSERT_EQ (renderNoise (*instance, 2).status, ZentrileAUStatusOk); // the first block loads a model

    std::vector<std::vector<float>> audio (2, std::vector<float> (libraryBlockSize, 0.1f));
    // The same buffers serve as input and output, so rendering is in place.
    float* channels[] { audio[0].data(), audio[1].data() };

    const AllocationCounter::Scope steady;
    for (uint32_t frames = 1; frames <= libraryBlockSize; ++frames)
        ASSERT_EQ (instance->render (instance.get(), channels, channels, frames), ZentrileAUStatusOk);
    instance->setBypass (instance.get(), 1);
    // Steps of 17 from 1 give 16 calls, ending at 1 + 15 × 17 = 256 frames.
    for (uint32_t frames = 1; frames <= libraryBlockSize; frames += 17)
        ASSERT_EQ (instance->render (instance.get(), channels, channels, frames), ZentrileAUStatusOk);

    EXPECT_EQ (steady.allocations(), 0);
}

TEST (StandInLibrary, DisposingTheInstanceDeletesItsProcessor)
{
    // A processor keeps its model files in Documents while it lives, and the
    // last one of the process removes them when it is deleted.
    const auto modelFile = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Wm31.json");

    auto instance = create();
    ASSERT_NE (instance, nullptr);
    EXPECT_TRUE (modelFile.existsAsFile());

    // reset disposes of the instance; with only this instance in the process, its model file must
    // be gone afterwards.
    instance.reset();
    EXPECT_FALSE (modelFile.existsAsFile());
}
} // namespace
