/*
 * Tests how processors handle the five model files they share in the Documents folder. Every new
 * processor rewrites each file to hold exactly its embedded resource. While other processors live,
 * destroying one leaves the files in place. The last one destroyed deletes them and reports each
 * deleted file on stderr. The tests also cover many threads creating processors, a file the
 * process cannot write, stale temporary files, and files damaged after start; in the last three
 * cases the embedded model must still play. The fixture deletes all five files first, so each test
 * starts without them.
 */
#include "ChainHarness.h"
#include "processor/ModelResources.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <sstream>
#include <thread>

#include <sys/resource.h>

namespace
{
// Collects what is written to the standard error stream while it lives.
class CapturedErrors
{
public:
    // `captured` is declared before `previous`, so it is built before cerr is pointed at it. The
    // destructor restores cerr's old buffer, so capturing ends with the scope.
    CapturedErrors() : previous (std::cerr.rdbuf (captured.rdbuf())) {}
    ~CapturedErrors() { std::cerr.rdbuf (previous); }
    std::string text() const { return captured.str(); }

private:
    std::ostringstream captured;
    std::streambuf* previous;
};

// Position 0 to 4 picks the resource whose fileName names the file in the Documents folder.
juce::File modelFile (int position)
{
    return documentsFolder().getChildFile (ModelResources::all()[(size_t) position].fileName);
}

// True only when the file can be read and its bytes equal the resource exactly; a file holding the
// resource twice fails.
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
        // Recursive, because one case leaves a directory at a model file's path.
        for (int position = 0; position < 5; ++position)
            modelFile (position).deleteRecursively();
    }
};

TEST_F (ModelFiles, EachFileHoldsExactlyItsModelWhateverItHeldBefore)
{
    // File 0 holds unrelated JSON and file 3 holds its resource twice; after construction both
    // must hold exactly their resource.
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
    // With file 4 already gone, the expected log below names only positions 0 to 3, so a missing
    // file is not reported.
    modelFile (4).deleteFile(); // removed by someone else meanwhile

    {
        CapturedErrors errors;
        // A processor destroyed while another lives prints nothing and deletes nothing.
        first.reset();
        EXPECT_EQ (errors.text(), "");
        EXPECT_TRUE (modelFile (0).existsAsFile());
    }

    CapturedErrors errors;
    second.reset();
    // One line per deleted file, in boost order.
    std::string expected;
    for (int position = 0; position < 4; ++position)
        expected += "Deleted file: " + modelFile (position).getFullPathName().toStdString() + "\n";
    EXPECT_EQ (errors.text(), expected);
    for (int position = 0; position < 5; ++position)
        EXPECT_FALSE (modelFile (position).exists());
    // Only model files are deleted; other JSON in the folder stays.
    EXPECT_TRUE (otherJson.existsAsFile());
}

TEST_F (ModelFiles, ProcessorsOnManyThreadsKeepTheCountRight)
{
    // Lets the main thread know when every worker is done.
    std::atomic<int> finished { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&finished] {
            // Each worker creates and destroys five processors in turn.
            for (int i = 0; i < 5; ++i)
                VelmarchAudioProcessor passing;
            ++finished;
        });

    // Alive for the whole test, so if any worker's destruction deleted the files, the checks at
    // the end fail.
    VelmarchAudioProcessor staying;
    // The message thread goes on dispatching, as a host's does: processors
    // destroyed elsewhere wait for it.
    while (finished < (int) threads.size())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    for (auto& thread : threads)
        thread.join();

    for (int position = 0; position < 5; ++position)
        EXPECT_TRUE (holdsResource (position)) << position;
}

// Makes every write beyond `bytes` fail while it lives, as a read-only
// Documents folder would; unlike permissions, the limit also binds root.
class FileSizeLimit
{
public:
    // SIGXFSZ is ignored so that an oversized write fails instead of ending the process. Only the
    // soft limit is lowered, so it can be raised back.
    explicit FileSizeLimit (rlim_t bytes) : previousHandler (std::signal (SIGXFSZ, SIG_IGN))
    {
        ::getrlimit (RLIMIT_FSIZE, &previous);
        auto limit = previous;
        limit.rlim_cur = bytes;
        ::setrlimit (RLIMIT_FSIZE, &limit);
    }

    // Restores the old limit before the old signal handler.
    ~FileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous {};
    void (*previousHandler) (int);
};

TEST_F (ModelFiles, AFileThisProcessCouldNotWriteIsNeitherPlayedNorDeleted)
{
    const auto input = testSignal (2, 8 * 256);
    juce::AudioBuffer<float> expected;
    {
        // Reference output with the embedded model at the default boost position.
        ChainHarness intact;
        expected = intact.run (input, 256);
    }

    // Another program's weights, left in the place of boost position 0.
    const auto foreign = passThroughModelText (1);
    ASSERT_TRUE (modelFile (0).replaceWithText (foreign));

    {
        std::unique_ptr<ChainHarness> harness;
        {
            // The limit holds only while the harness is built, so writing file 0 fails then and
            // later runs are not affected.
            const FileSizeLimit nothingFits (1024);
            harness = std::make_unique<ChainHarness>();
        }
        EXPECT_EQ (modelFile (0).loadFileAsString().toStdString(), foreign);

        // The left channel matches the reference exactly, so the foreign weights were not played.
        const auto output = harness->run (input, 256);
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (0, i), expected.getSample (0, i)) << i;

        CapturedErrors errors;
        harness.reset();
        // With nothing printed and the foreign text still present below, the file this process
        // could not write was not deleted.
        EXPECT_EQ (errors.text(), "");
    }
    EXPECT_EQ (modelFile (0).loadFileAsString().toStdString(), foreign);
}

TEST_F (ModelFiles, StaleTemporaryFilesOfTheirNamingAreRemovedAtStart)
{
    // An hour old counts as stale; files not back-dated keep the current time.
    const auto anHourAgo = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);
    const auto create = [&] (const char* name, bool stale) {
        const auto file = documentsFolder().getChildFile (name);
        // The start of a model file, left unfinished, as an interrupted write would leave it.
        EXPECT_TRUE (file.replaceWithText ("{\"model_data\""));
        if (stale)
        {
            EXPECT_TRUE (file.setLastModificationTime (anHourAgo));
        }
        return file;
    };

    // Both are stale and named like the processor's temporary files; the suffix mixes upper and
    // lower case.
    const juce::File removed[] = { create (".zentrile-Wm31.json-1a2B3c.tmp", true), create (".zentrile-Wm35.json-deadBF.tmp", true) };
    const juce::File kept[] = {
        create (".zentrile-Wm32.json-5e6f7g.tmp", false), // may be another process's write in progress
        create (".zentrile-Wm31.json-1a2b.tmp", true),    // not a temporary file's name
        create (".zentrile-Wm31.json-1a2b3c.json", true), // another ending
        create (".zentrile-Wm36.json-1a2b3c.tmp", true),  // not a model file's name
    };

    {
        // Just creating a processor must remove them.
        VelmarchAudioProcessor processor;
    }

    for (const auto& file : removed)
        EXPECT_FALSE (file.exists()) << file.getFileName();
    for (const auto& file : kept)
    {
        EXPECT_TRUE (file.existsAsFile()) << file.getFileName();
        // The test removes the kept files itself, so they do not affect later tests.
        file.deleteFile();
    }
}

// The model files belong to every instance of the user; a file that is taken
// away or broken by someone else, or was never written, plays its position's
// embedded model all the same.
enum class Damage
{
    directoryInTheWay,
    deletedAfterStart,
    corruptedAfterStart
};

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

class ModelFileDamage : public ::testing::TestWithParam<Damage>
{};

TEST_P (ModelFileDamage, ThePositionPlaysItsEmbeddedModel)
{
    // Position 2 is selected through boostKnob on both harnesses, so the reference plays the same
    // embedded model.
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
        // A directory at the file's path makes writing the file impossible.
        ASSERT_TRUE (modelFile (position).createDirectory());
    }

    {
        ChainHarness damaged;
        damaged.set ("boostKnob", (float) position);
        // The damage comes after construction and before the first block.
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
        // The processor leaves the directory it did not create.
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

    // A file that does not exist cannot be loaded; the processor must not stay suspended.
    harness.processor.loadConfig (documentsFolder().getChildFile ("not-a-model.json"));
    EXPECT_FALSE (harness.processor.isSuspended());

    // The mute and fade-in run as after any load, then the old model plays on.
    const auto after = harness.run (input, 256);
    // Samples 64 to 255 of the first block are below 1e-9. By the fourth block (samples 768 to
    // 1023) the old model is audible again, above 0.01.
    EXPECT_LT (after.getMagnitude (0, 64, 192), 1e-9f);
    EXPECT_GT (after.getMagnitude (0, 3 * 256, 256), 0.01f);
}
} // namespace
