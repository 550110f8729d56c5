#include "ChainHarness.h"
#include "processor/ModelResources.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

namespace
{
// Collects what is written to the standard error stream while it lives.
class CapturedErrors
{
public:
    CapturedErrors() : previous (std::cerr.rdbuf (captured.rdbuf())) {}
    ~CapturedErrors() { std::cerr.rdbuf (previous); }
    std::string text() const { return captured.str(); }

private:
    std::ostringstream captured;
    std::streambuf* previous;
};

juce::File modelFile (int position)
{
    return documentsFolder().getChildFile (ModelResources::all()[(size_t) position].fileName);
}

bool holdsResource (int position)
{
    juce::MemoryBlock bytes;
    const auto& resource = ModelResources::all()[(size_t) position];
    return modelFile (position).loadFileAsData (bytes) && bytes.matches (resource.data, resource.size);
}

class ModelFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int position = 0; position < 5; ++position)
            modelFile (position).deleteRecursively();
    }
};

TEST_F (ModelFiles, EachFileHoldsExactlyItsModelWhateverItHeldBefore)
{
    modelFile (0).replaceWithText ("{\"left\": \"over\"}");
    modelFile (3).appendData (ModelResources::all()[3].data, ModelResources::all()[3].size);
    modelFile (3).appendData (ModelResources::all()[3].data, ModelResources::all()[3].size);

    {
        VelmarchAudioProcessor first;
        VelmarchAudioProcessor second;
        for (int position = 0; position < 5; ++position)
        {
            EXPECT_TRUE (holdsResource (position)) << position;
            EXPECT_EQ (first.getModelFiles()[position], modelFile (position));
        }
    }
}

TEST_F (ModelFiles, OnlyTheLastProcessorRemovesThemInBoostOrder)
{
    const auto otherJson = documentsFolder().getChildFile ("mine.json");
    otherJson.replaceWithText ("{}");

    auto first = std::make_unique<VelmarchAudioProcessor>();
    auto second = std::make_unique<VelmarchAudioProcessor>();
    modelFile (4).deleteFile(); // removed by someone else meanwhile

    {
        CapturedErrors errors;
        first.reset();
        EXPECT_EQ (errors.text(), "");
        EXPECT_TRUE (modelFile (0).existsAsFile());
    }

    CapturedErrors errors;
    second.reset();
    std::string expected;
    for (int position = 0; position < 4; ++position)
        expected += "Deleted file: " + modelFile (position).getFullPathName().toStdString() + "\n";
    EXPECT_EQ (errors.text(), expected);
    for (int position = 0; position < 5; ++position)
        EXPECT_FALSE (modelFile (position).exists());
    EXPECT_TRUE (otherJson.existsAsFile());
}

TEST_F (ModelFiles, ProcessorsOnManyThreadsKeepTheCountRight)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([] {
            for (int i = 0; i < 5; ++i)
                VelmarchAudioProcessor passing;
        });

    VelmarchAudioProcessor staying;
    for (auto& thread : threads)
        thread.join();

    for (int position = 0; position < 5; ++position)
        EXPECT_TRUE (holdsResource (position)) << position;
}

// The model files belong to every instance of the user; a file that is taken
// away or broken by someone else, or was never written, plays its position's
// embedded model all the same.
enum class Damage { directoryInTheWay, deletedAfterStart, corruptedAfterStart };

std::string damageName (const ::testing::TestParamInfo<Damage>& damage)
{
    switch (damage.param)
    {
        case Damage::directoryInTheWay: return "DirectoryInTheWay";
        case Damage::deletedAfterStart: return "DeletedAfterStart";
        case Damage::corruptedAfterStart: return "CorruptedAfterStart";
    }
    return {};
}

class ModelFileDamage : public ::testing::TestWithParam<Damage> {};

TEST_P (ModelFileDamage, ThePositionPlaysItsEmbeddedModel)
{
    constexpr int position = 2;
    const auto input = testSignal (2, 8 * 256);

    juce::AudioBuffer<float> expected;
    {
        ChainHarness intact;
        intact.set ("boostKnob", (float) position);
        expected = intact.run (input, 256);
    }

    if (GetParam() == Damage::directoryInTheWay)
    {
        ASSERT_TRUE (modelFile (position).createDirectory());
    }

    {
        ChainHarness damaged;
        damaged.set ("boostKnob", (float) position);
        if (GetParam() == Damage::deletedAfterStart)
            modelFile (position).deleteFile();
        if (GetParam() == Damage::corruptedAfterStart)
            modelFile (position).replaceWithText ("{\"model_data\": {\"input_size\": 1}, \"state_dict\": [");

        const auto output = damaged.run (input, 256);
        EXPECT_FALSE (damaged.processor.isSuspended());
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (0, i), expected.getSample (0, i)) << i;
    }

    if (GetParam() == Damage::directoryInTheWay)
    {
        EXPECT_TRUE (modelFile (position).isDirectory());
    }
}

INSTANTIATE_TEST_SUITE_P (Damages, ModelFileDamage,
                          ::testing::Values (Damage::directoryInTheWay, Damage::deletedAfterStart, Damage::corruptedAfterStart),
                          damageName);

TEST (ModelLoad, AModelThatCannotBeLoadedAnywhereKeepsTheNetworksAndResumes)
{
    ChainHarness harness;
    const auto input = testSignal (2, 8 * 256);
    const auto before = harness.run (input, 256);

    harness.processor.loadConfig (documentsFolder().getChildFile ("not-a-model.json"));
    EXPECT_FALSE (harness.processor.isSuspended());

    // The mute and fade-in run as after any load, then the old model plays on.
    const auto after = harness.run (input, 256);
    EXPECT_LT (after.getMagnitude (0, 64, 192), 1e-9f);
    EXPECT_GT (after.getMagnitude (0, 3 * 256, 256), 0.01f);
}
} // namespace
