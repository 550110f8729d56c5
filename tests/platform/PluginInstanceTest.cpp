// How a stand-in instance drives its processor: lifecycle, render, bypass
// and the saved-state rules, checked against a processor that records calls.

#include "platform/PluginInstance.h"
#include "tests/platform/RecordingProcessor.h"
#include "tools/host/MemoryStateDictionary.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

namespace
{
// Passed to initialise as the maximum block size. renderRamp defaults to it, and a render of one
// frame more is expected to be refused.
constexpr uint32_t blockSize = 64;

class PluginInstanceTest : public ::testing::Test
{
protected:
    // The raw pointer and the shared Calls are taken before ownership moves into the instance, so
    // the records stay readable after the instance deletes the processor.
    PluginInstanceTest()
    {
        auto owned = std::make_unique<RecordingProcessor>();
        processor = owned.get();
        calls = processor->calls;
        instance = std::make_unique<PluginInstance> (std::move (owned));
    }

    // Renders one block of a ramp in place through the instance.
    ZentrileAUStatus renderRamp (uint32_t channels = 2, uint32_t frames = blockSize)
    {
        // For the 64-frame default the ramp runs from 0.001 to 0.064, so no sample equals 0 or
        // processedValue. Silence, pass-through and processed output can therefore be told apart.
        audio.assign (channels, std::vector<float> (frames));
        for (auto& channel : audio)
            for (uint32_t i = 0; i < frames; ++i)
                channel[i] = 0.001f * (float) (i + 1);
        // Copy of the ramp taken before rendering, so that bypass output can be compared with it.
        input = audio;

        std::vector<float*> pointers;
        for (auto& channel : audio)
            pointers.push_back (channel.data());
        // The same pointers serve as input and output, so the render happens in place in audio.
        return instance->render (pointers.data(), pointers.data(), frames);
    }

    // Also true when audio holds no samples.
    bool outputIsEverywhere (float value) const
    {
        for (const auto& channel : audio)
            for (auto sample : channel)
                if (sample != value)
                    return false;
        return true;
    }

    RecordingProcessor* processor = nullptr;
    std::shared_ptr<RecordingProcessor::Calls> calls;
    std::unique_ptr<PluginInstance> instance;
    std::vector<std::vector<float>> audio, input;
};

TEST_F (PluginInstanceTest, InitialisePreparesAtTheHostsRateAndBlockSize)
{
    ASSERT_EQ (instance->initialise (96000.0, 256, 2), ZentrileAUStatusOk);

    EXPECT_EQ (calls->prepare, 1);
    EXPECT_EQ (calls->preparedRate, 96000.0);
    EXPECT_EQ (calls->preparedBlockSize, 256);
    // rateSeenByPrepare is read through getSampleRate inside prepareToPlay, so it shows whether
    // the rate was already set when prepare ran.
    EXPECT_EQ (calls->rateSeenByPrepare, 96000.0) << "the rate is set before prepareToPlay";
    EXPECT_EQ (processor->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor->getMainBusNumOutputChannels(), 2);
}

TEST_F (PluginInstanceTest, UninitialiseReleasesOnceAndReinitialiseReleasesFirst)
{
    ASSERT_EQ (instance->initialise (48000.0, blockSize, 2), ZentrileAUStatusOk);
    // A second initialise without uninitialise must release once, then prepare again, and the bus
    // layout must follow the new mono channel count.
    ASSERT_EQ (instance->initialise (44100.0, blockSize, 1), ZentrileAUStatusOk);
    EXPECT_EQ (calls->release, 1);
    EXPECT_EQ (calls->prepare, 2);
    EXPECT_EQ (processor->getMainBusNumInputChannels(), 1);
    EXPECT_EQ (processor->getMainBusNumOutputChannels(), 1);

    instance->uninitialise();
    // The second uninitialise finds nothing prepared and releases nothing. The total of 2 counts
    // the release during reinitialise plus this first uninitialise.
    instance->uninitialise();
    EXPECT_EQ (calls->release, 2);
}

TEST_F (PluginInstanceTest, DisposingReleasesAnInitialisedProcessorAndDeletesIt)
{
    ASSERT_EQ (instance->initialise (48000.0, blockSize, 2), ZentrileAUStatusOk);
    // Destroying the instance must release and then delete the processor. The shared Calls
    // survive, so both facts can be read afterwards.
    instance.reset();

    EXPECT_EQ (calls->release, 1);
    EXPECT_TRUE (calls->destroyed);
}

TEST_F (PluginInstanceTest, ChannelCountsOtherThanMonoOrStereoAreRefusedBeforePreparing)
{
    // 0, 3 and 6 channels must give UnsupportedLayout. Zero rate or zero block size must give
    // InvalidArgument. None of these may reach prepareToPlay or leave the instance initialised.
    for (uint32_t channels : { 0u, 3u, 6u })
        EXPECT_EQ (instance->initialise (48000.0, blockSize, channels), ZentrileAUStatusUnsupportedLayout) << channels;

    EXPECT_EQ (instance->initialise (0.0, blockSize, 2), ZentrileAUStatusInvalidArgument);
    EXPECT_EQ (instance->initialise (48000.0, 0, 2), ZentrileAUStatusInvalidArgument);
    EXPECT_EQ (calls->prepare, 0);
    EXPECT_FALSE (instance->isInitialised());
}

// One sample rate and whether initialise must accept it.
struct RateCase
{
    const char* description;
    double sampleRate;
    bool accepted;
};

// Lets failure messages name the case by its description instead of dumping its bytes.
void PrintTo (const RateCase& testCase, std::ostream* out) { *out << testCase.description; }

class PluginInstanceRateTest : public PluginInstanceTest, public ::testing::WithParamInterface<RateCase>
{
};

TEST_P (PluginInstanceRateTest, AcceptsOnlyFiniteRatesFrom8To768Kilohertz)
{
    const auto& rate = GetParam();
    const auto status = instance->initialise (rate.sampleRate, blockSize, 2);

    EXPECT_EQ (status, rate.accepted ? ZentrileAUStatusOk : ZentrileAUStatusInvalidArgument);
    EXPECT_EQ (calls->prepare, rate.accepted ? 1 : 0);
    EXPECT_EQ (instance->isInitialised(), rate.accepted);
}

// 8000 and 768000 are accepted inclusive limits. 1e-300 and 1e300 are finite but out of range.
// Infinity and NaN must also be refused, and NaN fails every comparison, so it needs its own case.
// The lambda turns each description into the test's name.
INSTANTIATE_TEST_SUITE_P (
    Rates, PluginInstanceRateTest,
    ::testing::Values (RateCase { "lowest", 8000.0, true },
                       RateCase { "highest", 768000.0, true },
                       RateCase { "belowLowest", 7999.999, false },
                       RateCase { "aboveHighest", 768000.001, false },
                       RateCase { "zero", 0.0, false },
                       RateCase { "negative", -48000.0, false },
                       RateCase { "tiny", 1e-300, false },
                       RateCase { "huge", 1e300, false },
                       RateCase { "infinite", std::numeric_limits<double>::infinity(), false },
                       RateCase { "notANumber", std::numeric_limits<double>::quiet_NaN(), false }),
    [] (const auto& testCase) { return std::string (testCase.param.description); });

TEST_F (PluginInstanceTest, RenderRunsProcessBlockUnderTheCallbackLock)
{
    ASSERT_EQ (instance->initialise (48000.0, blockSize, 2), ZentrileAUStatusOk);
    ASSERT_EQ (renderRamp(), ZentrileAUStatusOk);

    EXPECT_EQ (calls->process, 1);
    // RecordingProcessor finds out whether the callback lock is held by trying to take it from
    // another thread.
    EXPECT_TRUE (calls->callbackLockHeldDuringProcess);
    EXPECT_TRUE (outputIsEverywhere (RecordingProcessor::processedValue));
}

TEST_F (PluginInstanceTest, RenderWritesSeparateOutputBuffersAndLeavesTheInputAlone)
{
    ASSERT_EQ (instance->initialise (48000.0, blockSize, 1), ZentrileAUStatusOk);
    // out starts at -1, so any sample the render leaves unwritten shows up. in must still read 0.5
    // afterwards.
    std::vector<float> in (blockSize, 0.5f), out (blockSize, -1.0f);
    const float* inputs[] { in.data() };
    float* outputs[] { out.data() };

    // Distinct input and output arrays, unlike the in-place renderRamp.
    ASSERT_EQ (instance->render (inputs, outputs, blockSize), ZentrileAUStatusOk);
    EXPECT_EQ (out, std::vector<float> (blockSize, RecordingProcessor::processedValue));
    EXPECT_EQ (in, std::vector<float> (blockSize, 0.5f));
}

TEST_F (PluginInstanceTest, RenderRefusesBeforeInitialiseAndBlocksAboveTheMaximum)
{
    EXPECT_EQ (renderRamp(), ZentrileAUStatusUninitialised);

    ASSERT_EQ (instance->initialise (48000.0, blockSize, 2), ZentrileAUStatusOk);
    // 65 frames against a maximum of 64 must be refused. Only the 64-frame render succeeds, so
    // process ends at exactly 1.
    EXPECT_EQ (renderRamp (2, blockSize + 1), ZentrileAUStatusTooManyFrames);
    EXPECT_EQ (renderRamp (2, blockSize), ZentrileAUStatusOk);

    instance->uninitialise();
    EXPECT_EQ (renderRamp(), ZentrileAUStatusUninitialised);
    EXPECT_EQ (calls->process, 1);
}

TEST_F (PluginInstanceTest, OutputIsSilentWhileProcessingIsSuspended)
{
    ASSERT_EQ (instance->initialise (48000.0, blockSize, 2), ZentrileAUStatusOk);

    // While the processor is suspended, the instance must write silence over the ramp without
    // calling processBlock.
    processor->suspendProcessing (true);
    ASSERT_EQ (renderRamp(), ZentrileAUStatusOk);
    EXPECT_TRUE (outputIsEverywhere (0.0f));
    EXPECT_EQ (calls->process, 0);

    processor->suspendProcessing (false);
    ASSERT_EQ (renderRamp(), ZentrileAUStatusOk);
    EXPECT_TRUE (outputIsEverywhere (RecordingProcessor::processedValue));
}

TEST_F (PluginInstanceTest, BypassPassesTheInputThroughTheFrameworksBypassedBlock)
{
    ASSERT_EQ (instance->initialise (48000.0, blockSize, 2), ZentrileAUStatusOk);

    // Bypass must go through processBlockBypassed instead of processBlock, and the output must
    // equal the ramp exactly.
    instance->setBypass (true);
    EXPECT_TRUE (instance->isBypassed());
    ASSERT_EQ (renderRamp(), ZentrileAUStatusOk);
    EXPECT_EQ (audio, input);
    EXPECT_EQ (calls->processBypassed, 1);
    EXPECT_EQ (calls->process, 0);

    // Clearing bypass returns rendering to processBlock.
    instance->setBypass (false);
    ASSERT_EQ (renderRamp(), ZentrileAUStatusOk);
    EXPECT_TRUE (outputIsEverywhere (RecordingProcessor::processedValue));
}

//==============================================================================
// The host's saved state: the blob under "jucePluginState", stored only when
// it is not empty, handed back only when present and not empty.

TEST_F (PluginInstanceTest, SaveStoresANonEmptyBlobUnderTheStateKey)
{
    // sizeof counts the embedded zeros and the terminating zero, 16 bytes in all. The test
    // therefore checks that the whole length is stored, not just the part before the first zero.
    const char blob[] = "blob\0with\0zeros";
    processor->stateToSave = juce::MemoryBlock (blob, sizeof (blob));
    MemoryStateDictionary dictionary;

    ASSERT_EQ (instance->saveState (*dictionary.get()), ZentrileAUStatusOk);

    ASSERT_EQ (dictionary.entries.size(), 1u);
    const auto& stored = dictionary.entries.at ("jucePluginState");
    EXPECT_EQ (juce::MemoryBlock (stored.data(), stored.size()), processor->stateToSave);
}

TEST_F (PluginInstanceTest, SaveStoresNothingForAnEmptyBlob)
{
    MemoryStateDictionary dictionary;
    // stateToSave is left empty, so saving must add no state key and leave the unrelated "other"
    // entry as the only one.
    dictionary.entries["other"] = { 1, 2, 3 };

    ASSERT_EQ (instance->saveState (*dictionary.get()), ZentrileAUStatusOk);

    EXPECT_EQ (dictionary.entries.count ("jucePluginState"), 0u);
    EXPECT_EQ (dictionary.entries.size(), 1u);
}

TEST_F (PluginInstanceTest, SaveReportsADictionaryThatRefusesTheWrite)
{
    processor->stateToSave = juce::MemoryBlock ("x", 1);
    // A zero-initialised dictionary with only set filled in. A return of 0 from set must be
    // reported as DictionaryFailed.
    ZentrileAUStateDictionary refusing {};
    refusing.set = [] (void*, const char*, const void*, size_t) { return 0; };

    EXPECT_EQ (instance->saveState (refusing), ZentrileAUStatusDictionaryFailed);
}

struct RestoreCase
{
    const char* description;
    const char* key;
    std::vector<unsigned char> data;
    bool handedToProcessor;
};

void PrintTo (const RestoreCase& testCase, std::ostream* out) { *out << testCase.description; }

class PluginInstanceRestoreTest : public PluginInstanceTest,
                                  public ::testing::WithParamInterface<RestoreCase>
{
};

TEST_P (PluginInstanceRestoreTest, HandsTheBlobOverOnlyWhenPresentAndNotEmpty)
{
    const auto& testCase = GetParam();
    MemoryStateDictionary dictionary;
    // Each case puts exactly one entry under its key.
    dictionary.entries[testCase.key] = testCase.data;

    // restoreState reports Ok even when it hands nothing to the processor.
    ASSERT_EQ (instance->restoreState (*dictionary.get()), ZentrileAUStatusOk);

    EXPECT_EQ (calls->restore, testCase.handedToProcessor ? 1 : 0);
    if (testCase.handedToProcessor)
    {
        EXPECT_EQ (calls->restoredState, juce::MemoryBlock (testCase.data.data(), testCase.data.size()));
    }
}

// leadingZero shows the blob is handled by length, not as a string. An empty blob is not handed
// over. The missing and wrongCase keys show the lookup is exact and case-sensitive.
INSTANTIATE_TEST_SUITE_P (
    StateKey, PluginInstanceRestoreTest,
    ::testing::Values (RestoreCase { "present", "jucePluginState", { 'Z', 0, 1, 2 }, true },
                       RestoreCase { "leadingZero", "jucePluginState", { 0, 'Z' }, true },
                       RestoreCase { "empty", "jucePluginState", {}, false },
                       RestoreCase { "missing", "someOtherKey", { 'Z', 0 }, false },
                       RestoreCase { "wrongCase", "JucePluginState", { 'Z', 0 }, false }),
    [] (const auto& testCase) { return std::string (testCase.param.description); });
} // namespace
