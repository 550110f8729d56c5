// State blobs and presets as a damaged project file or a hostile preset would
// hand them over: counts far beyond the data, nesting deep enough to exhaust
// the stack, and values that are not numbers.

#include "ChainHarness.h"
#include "CraftedStateBlobs.h"
#include "processor/StateBlobReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
// Folder of stored hostile blobs; its path comes from the build through ZENTRILE_STATE_FIXTURES.
const juce::File stateFixtures { ZENTRILE_STATE_FIXTURES };

// If the file can't be read, EXPECT_TRUE marks the test failed, but the case still goes on with
// whatever bytes were loaded.
juce::MemoryBlock fixture (const char* name)
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE (stateFixtures.getChildFile (name).loadFileAsData (bytes)) << name;
    return bytes;
}

// Takes the whole state as a host would save it; comparing two such blobs byte for byte shows
// whether a restore changed anything at all.
juce::MemoryBlock blobOf (VelmarchAudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

// Hands the blob over as a host does, as a pointer and an int size, so the reader sees exactly the
// blob's bytes.
void restore (VelmarchAudioProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
}

enum class Outcome
{
    ignored,
    accepted
};

// `make` is only called inside the test body, so the megabyte-sized crafted blobs are built just
// for the case that uses them.
struct BlobCase
{
    const char* name;
    std::function<juce::MemoryBlock()> make;
    Outcome outcome;
};

// Prints just the name, so a failing case is reported by its label.
void PrintTo (const BlobCase& blobCase, std::ostream* stream) { *stream << blobCase.name; }

class HostileBlob : public ::testing::TestWithParam<BlobCase>
{};

// An ignored blob leaves the state and every parameter exactly as they were;
// an accepted one replaces the state as any valid blob does.
TEST_P (HostileBlob, IsIgnoredOrReadWithoutCrashing)
{
    VelmarchAudioProcessor processor;
    // Normalised 0.5 reads back as about 1010 Hz (checked below). That is well away from the 20 Hz
    // an accepted blob leaves, so both outcomes can be told apart.
    processor.valueTreeState->getParameter ("hpKnob")->setValueNotifyingHost (0.5f);
    // Taken after the change, so an ignored blob must preserve this altered state, not the
    // defaults.
    const auto before = blobOf (processor);
    const auto blob = GetParam().make();

    restore (processor, blob);

    if (GetParam().outcome == Outcome::ignored)
    {
        // Byte equality proves the whole tree is untouched, not just the parameters.
        EXPECT_EQ (blobOf (processor), before);
        EXPECT_NEAR (processor.valueTreeState->getRawParameterValue ("hpKnob")->load(), 1010.0f, 0.01f);
    }
    else
    {
        EXPECT_NE (blobOf (processor), before);
        // None of the accepted blobs carries a PARAM for hpKnob, so replacing the state leaves it
        // at exactly 20.
        EXPECT_EQ (processor.valueTreeState->getRawParameterValue ("hpKnob")->load(), 20.0f);
    }
}

// Each limit is pinned from both sides. Nesting 65 levels deep is ignored while 64 is accepted.
// The entry and name limits are hit exactly, then exceeded by one entry or by a few name bytes.
// The other cases claim counts far beyond the bytes that follow, or run past 1 MB: 60000 nested
// trees take about 300 KB, and 200000 nested arrays take about 1 MB.
INSTANTIATE_TEST_SUITE_P (
    Blobs, HostileBlob,
    ::testing::Values (
        BlobCase { "PropertiesClaim2e31", [] { return fixture ("properties-2e31.bin"); }, Outcome::ignored },
        BlobCase { "ArrayClaims2e31", [] { return fixture ("array-2e31.bin"); }, Outcome::ignored },
        BlobCase { "ChildrenClaim2e30", [] { return fixture ("children-2e30.bin"); }, Outcome::ignored },
        BlobCase { "TreesNested65Deep", [] { return fixture ("nested-trees-65.bin"); }, Outcome::ignored },
        BlobCase { "ArraysNested65Deep", [] { return fixture ("nested-arrays-65.bin"); }, Outcome::ignored },
        BlobCase { "TreesNested64Deep", [] { return CraftedStateBlobs::nestedTrees (64); }, Outcome::accepted },
        BlobCase { "ArraysNested64Deep", [] { return CraftedStateBlobs::nestedArrays (64); }, Outcome::accepted },
        BlobCase { "NestedTrees300KB", [] { return CraftedStateBlobs::nestedTrees (60000); }, Outcome::ignored },
        BlobCase { "NestedArrays1MB", [] { return CraftedStateBlobs::nestedArrays (200000); }, Outcome::ignored },
        BlobCase { "MostEntriesAndNamesAllowedIn1MB",
                   [] {
                       return CraftedStateBlobs::mostEntriesAndNamesIn1MB (StateBlobReader::maximumEntries,
                                                                           StateBlobReader::maximumNameBytes);
                   },
                   Outcome::accepted },
        BlobCase { "OneEntryTooMany",
                   [] { return CraftedStateBlobs::manyProperties (StateBlobReader::maximumEntries, 8, 200); },
                   Outcome::ignored },
        BlobCase { "ValidButOver1MB", [] { return CraftedStateBlobs::manyProperties (1, 8, 1100000); }, Outcome::ignored },
        BlobCase { "NamesTooLong",
                   [] {
                       // Each name is ⌊maximumNameBytes/1024⌋+1 characters long. Across 1024 names
                       // that totals between 1 and 1024 bytes more than maximumNameBytes. Values
                       // stay empty, so the name limit is the only one crossed.
                       constexpr int count = 1024;
                       constexpr int nameLength = (int) StateBlobReader::maximumNameBytes / count + 1;
                       return CraftedStateBlobs::manyProperties (count, nameLength, 0);
                   },
                   Outcome::ignored }),
    [] (const ::testing::TestParamInfo<BlobCase>& blobCase) { return std::string (blobCase.param.name); });

// `name` labels each failure; `value` is written into the blob as given.
struct NonFiniteValue
{
    const char* name;
    juce::var value;
};

// The first three are stored as double vars; the last two are strings, so text that parses to a
// non-finite number is covered too.
const NonFiniteValue nonFiniteValues[] = {
    { "NaN", std::numeric_limits<double>::quiet_NaN() },
    { "+Inf", std::numeric_limits<double>::infinity() },
    { "-Inf", -std::numeric_limits<double>::infinity() },
    { "text nan", "nan" },
    { "text -inf", "-inf" },
};

// The parameter is an id; each run tries every value in nonFiniteValues against it.
class NonFiniteStateValue : public ::testing::TestWithParam<const char*>
{};

// Every way of writing a value that is not a finite number restores the
// parameter's default, saves the default back, and leaves the audio finite.
TEST_P (NonFiniteStateValue, RestoresTheDefault)
{
    const char* id = GetParam();
    // Another parameter in the same blob, restored as usual.
    const char* other = juce::String (id) == "outtrimKnob" ? "intrimKnob" : "outtrimKnob";
    // A fresh harness for each value, so one value's restore cannot affect the next.
    for (const auto& nonFinite : nonFiniteValues)
    {
        ChainHarness harness;
        auto& processor = harness.processor;
        auto* parameter = processor.valueTreeState->getParameter (id);
        // Converted to real units, because the raw parameter value is compared exactly against it.
        const float defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());

        juce::ValueTree state ("Zentrile");
        state.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", nonFinite.value } }), nullptr);
        // A valid 3.0 for a second parameter shows the blob is still read, not thrown away whole.
        state.appendChild (juce::ValueTree ("PARAM", { { "id", other }, { "value", 3.0 } }), nullptr);
        juce::MemoryOutputStream blob;
        state.writeToStream (blob);
        processor.setStateInformation (blob.getData(), (int) blob.getDataSize());

        EXPECT_EQ (processor.valueTreeState->getRawParameterValue (id)->load(), defaultValue) << nonFinite.name;
        EXPECT_EQ (processor.valueTreeState->getRawParameterValue (other)->load(), 3.0f) << nonFinite.name;

        // The saved tree must hold the default too, so the next save writes no non-finite value
        // back out.
        const auto saved = processor.valueTreeState->copyState().getChildWithProperty ("id", id);
        // The var holds a double; casting through double, then to float, compares it against the
        // parameter's float.
        EXPECT_EQ ((float) (double) saved["value"], defaultValue) << nonFinite.name;

        // Four blocks of 256 samples, enough to play through the restored default.
        const auto output = harness.run (testSignal (2, 4 * 256), 256);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < output.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (output.getSample (channel, i))) << nonFinite.name << " at " << i;
    }
}

// Each of the ten parameter ids is tried in turn.
INSTANTIATE_TEST_SUITE_P (Parameters, NonFiniteStateValue,
                          ::testing::Values ("outputKnob", "driveKnob", "intrimKnob", "outtrimKnob", "drymixKnob",
                                             "lpKnob", "hpKnob", "modelKnob", "boostKnob", "linkOnOfFButton"));
} // namespace
