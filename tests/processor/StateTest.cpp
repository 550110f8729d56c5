/*
 * Checks how VelmarchAudioProcessor turns its parameter state into bytes and back.
 * getStateInformation writes a value tree, which stateOf parses again, and restore turns a
 * hand-built tree into bytes with blobOf and hands them to setStateInformation. The defaults table
 * gives each parameter's expected value in ascending id order. The tests cover the layout of a
 * fresh blob, ignoring unreadable bytes, foreign root types, missing and unknown children,
 * clamping and snapping of stored values, exact read-back of the link bool, and round trips
 * between two processors.
 */
#include "processor/PluginProcessor.h"
#include "tests/support/StateBlob.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
juce::ValueTree treeOf (const juce::MemoryBlock& block)
{
    // Parses the binary form that getStateInformation writes; bytes that do not parse give an
    // invalid tree.
    return juce::ValueTree::readFromData (block.getData(), block.getSize());
}

// Takes the processor's current state as a tree, the way a host would save it.
juce::ValueTree stateOf (VelmarchAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return treeOf (block);
}

juce::ValueTree paramChild (const juce::String& id, const juce::var& value)
{
    // Builds a child in the layout the processor writes: type PARAM, with id as the first property
    // and value as the second, which is the property order the first test checks.
    return juce::ValueTree ("PARAM", { { "id", id }, { "value", value } });
}

void restore (VelmarchAudioProcessor& processor, const juce::ValueTree& tree)
{
    // Feeds the bytes to the processor as a host would on load; the int cast matches the size
    // parameter of setStateInformation.
    const auto block = blobOf (tree);
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

float rawValue (VelmarchAudioProcessor& processor, const char* id)
{
    // Reads the live atomic value in the parameter's own range, for example 20000 for lpKnob's
    // default, not the normalised 0 to 1 value the host sees.
    return processor.valueTreeState->getRawParameterValue (id)->load();
}

// Expected default of every parameter, keyed by id. std::map iterates in ascending id order, which
// is the order the tests expect the PARAM children in. driveKnob and outputKnob hold the float
// literal widened to double, so comparisons use the value a float parameter can carry.
const std::map<juce::String, double> defaults {
    { "boostKnob", 0.0 },
    { "driveKnob", (double) 0.1f },
    { "drymixKnob", -100.0 },
    { "hpKnob", 20.0 },
    { "intrimKnob", 0.0 },
    { "linkOnOfFButton", 1.0 },
    { "lpKnob", 20000.0 },
    { "modelKnob", 0.0 },
    { "outputKnob", (double) 0.4f },
    { "outtrimKnob", 0.0 },
};

TEST (State, BlobAfterConstructionHoldsTheDefaultsSortedById)
{
    VelmarchAudioProcessor processor;
    const auto tree = stateOf (processor);

    // A fresh processor writes a root of type Zentrile with exactly these two preset properties,
    // in this order.
    ASSERT_EQ (tree.getType().toString(), "Zentrile");
    ASSERT_EQ (tree.getNumProperties(), 2);
    EXPECT_EQ (tree.getPropertyName (0).toString(), "Current_Selected_Preset");
    EXPECT_EQ (tree.getPropertyName (1).toString(), "Preset_Has_Been_Modified");
    EXPECT_EQ (tree["Current_Selected_Preset"].toString(), "Default");
    EXPECT_TRUE (tree["Preset_Has_Been_Modified"].isBool());
    EXPECT_FALSE ((bool) tree["Preset_Has_Been_Modified"]);
    // One PARAM child per parameter, ten in total, matching the ten entries of defaults.
    ASSERT_EQ (tree.getNumChildren(), 10);

    // Walks the map alongside the children, so the check fails if the blob's children are not in
    // ascending id order.
    auto expected = defaults.begin();
    for (const auto& child : tree)
    {
        EXPECT_EQ (child.getType().toString(), "PARAM");
        ASSERT_EQ (child.getNumProperties(), 2);
        EXPECT_EQ (child.getPropertyName (0).toString(), "id");
        EXPECT_EQ (child.getPropertyName (1).toString(), "value");
        EXPECT_EQ (child["id"].toString(), expected->first);
        // Values must be stored as doubles, not as strings or integers.
        EXPECT_TRUE (child["value"].isDouble());
        // The framework snaps defaults to the parameter's steps, which moves
        // 0.1 and 0.4 by a rounding error of the float step arithmetic.
        EXPECT_NEAR ((double) child["value"], expected->second, 1e-7) << expected->first;
        EXPECT_EQ (child.getNumChildren(), 0);
        ++expected;
    }
}

TEST (State, TheBlockHoldsExactlyTheBlobWhateverItHeldBefore)
{
    VelmarchAudioProcessor processor;
    juce::MemoryBlock fresh;
    processor.getStateInformation (fresh);

    // One block smaller than the blob and one four times its size, both filled with 0xAB, must
    // each end up byte-equal to the fresh blob. The call therefore replaces both content and size
    // rather than appending to or partly overwriting what was there.
    for (const size_t previousSize : { (size_t) 3, fresh.getSize() * 4 })
    {
        juce::MemoryBlock reused (previousSize, true);
        reused.fillWith (0xAB);
        processor.getStateInformation (reused);
        EXPECT_EQ (reused, fresh) << previousSize;
    }
}

TEST (State, BytesWithoutAValidTreeChangeNothing)
{
    VelmarchAudioProcessor processor;
    // Moves hpKnob away from its default so that a reset to defaults would show up as a change.
    processor.valueTreeState->getParameter ("hpKnob")->setValueNotifyingHost (0.5f);
    const auto before = stateOf (processor);
    const float hpBefore = rawValue (processor, "hpKnob");

    // Bytes that begin with a zero and do not form a tree.
    const char leadingZero[] = { 0, 'Z', 'e', 'n', 0, 1, 2, 3 };
    // Three inputs that must all be ignored: a zero length, unparsable bytes, and a null pointer
    // with zero length.
    processor.setStateInformation (leadingZero, 0);
    processor.setStateInformation (leadingZero, (int) sizeof (leadingZero));
    processor.setStateInformation (nullptr, 0);

    // Neither the saved tree nor the live value may change.
    EXPECT_TRUE (stateOf (processor).isEquivalentTo (before));
    EXPECT_EQ (rawValue (processor, "hpKnob"), hpBefore);
}

TEST (State, AForeignRootTypeIsAcceptedAndKept)
{
    VelmarchAudioProcessor processor;
    juce::ValueTree foreign ("SomethingElse");
    // The root type is not Zentrile, yet its PARAM child must still be applied, and the next save
    // keeps the foreign type.
    foreign.appendChild (paramChild ("driveKnob", 0.3), nullptr);

    restore (processor, foreign);

    EXPECT_FLOAT_EQ (rawValue (processor, "driveKnob"), 0.3f);
    EXPECT_EQ (stateOf (processor).getType().toString(), "SomethingElse");
}

TEST (State, MissingChildrenGoBackToDefaultsAndAreAppended)
{
    VelmarchAudioProcessor processor;
    // Both are set to their top so that the later reads of 0.0 prove omitted children are restored
    // to defaults rather than left as they were.
    processor.valueTreeState->getParameter ("outtrimKnob")->setValueNotifyingHost (1.0f);
    processor.valueTreeState->getParameter ("boostKnob")->setValueNotifyingHost (1.0f);

    juce::ValueTree loaded ("Zentrile");
    // A property carried by the loaded tree must survive into the next save.
    loaded.setProperty ("Current_Selected_Preset", "Mine", nullptr);
    loaded.appendChild (paramChild ("outputKnob", 0.25), nullptr);
    loaded.appendChild (paramChild ("lpKnob", 5000.0), nullptr);
    restore (processor, loaded);

    EXPECT_FLOAT_EQ (rawValue (processor, "outputKnob"), 0.25f);
    EXPECT_FLOAT_EQ (rawValue (processor, "lpKnob"), 5000.0f);
    EXPECT_EQ (rawValue (processor, "outtrimKnob"), 0.0f);
    EXPECT_EQ (rawValue (processor, "boostKnob"), 0.0f);

    const auto tree = stateOf (processor);
    EXPECT_EQ (tree["Current_Selected_Preset"].toString(), "Mine");
    ASSERT_EQ (tree.getNumChildren(), 10);
    // Loaded children keep their position and order at the front of the tree.
    EXPECT_EQ (tree.getChild (0)["id"].toString(), "outputKnob");
    EXPECT_EQ (tree.getChild (1)["id"].toString(), "lpKnob");

    // The eight appended children follow the loaded ones, sorted by ID.
    juce::StringArray appended;
    for (int i = 2; i < 10; ++i)
        appended.add (tree.getChild (i)["id"].toString());
    EXPECT_EQ (appended.joinIntoString (","),
               "boostKnob,driveKnob,drymixKnob,hpKnob,intrimKnob,linkOnOfFButton,modelKnob,outtrimKnob");
}

TEST (State, ABlobWithoutChildrenRestoresAllDefaults)
{
    VelmarchAudioProcessor processor;
    // driveKnob is moved away from its default, so a restore with no children must bring it back.
    processor.valueTreeState->getParameter ("driveKnob")->setValueNotifyingHost (1.0f);

    juce::ValueTree empty ("Zentrile");
    empty.setProperty ("Current_Selected_Preset", "Default", nullptr);
    empty.setProperty ("Preset_Has_Been_Modified", false, nullptr);
    restore (processor, empty);

    const auto tree = stateOf (processor);
    ASSERT_EQ (tree.getNumChildren(), 10);
    auto expected = defaults.begin();
    for (const auto& child : tree)
    {
        EXPECT_EQ (child["id"].toString(), expected->first);
        // Each live value must match its default within the same float rounding the first test
        // allows.
        EXPECT_NEAR (rawValue (processor, expected->first.toRawUTF8()), expected->second, 1e-7);
        ++expected;
    }
    EXPECT_EQ (tree["Current_Selected_Preset"].toString(), "Default");
}

// One case: a stored value and the live value it must become after restore.
struct SnapCase
{
    const char* id;
    double stored;
    float expected;
};

// Prints a case by id and stored value, so a failing instance names what was loaded.
void PrintTo (const SnapCase& snapCase, std::ostream* stream) { *stream << snapCase.id << " = " << snapCase.stored; }

class StateValueSnapping : public ::testing::TestWithParam<SnapCase>
{};

TEST_P (StateValueSnapping, ValuesAreClampedAndSnappedToTheRange)
{
    VelmarchAudioProcessor processor;
    juce::ValueTree loaded ("Zentrile");
    // Only this one child is loaded; as shown above, every other parameter goes back to its
    // default.
    loaded.appendChild (paramChild (GetParam().id, GetParam().stored), nullptr);

    restore (processor, loaded);

    EXPECT_FLOAT_EQ (rawValue (processor, GetParam().id), GetParam().expected);
}

// Worked cases: boostKnob 7.0 lies above its range and comes back as 4, 1.4 snaps down to 1 and
// 2.5 snaps up to 3. hpKnob 20.04 snaps to 20, drymixKnob -150 is clamped to -100, and the link
// bool stored as 0 stays 0.
INSTANTIATE_TEST_SUITE_P (Cases, StateValueSnapping,
                          ::testing::Values (SnapCase { "boostKnob", 7.0, 4.0f },
                                             SnapCase { "boostKnob", 1.4, 1.0f },
                                             SnapCase { "boostKnob", 2.5, 3.0f },
                                             SnapCase { "hpKnob", 20.04, 20.0f },
                                             SnapCase { "drymixKnob", -150.0, -100.0f },
                                             SnapCase { "linkOnOfFButton", 0.0, 0.0f }));

// A host (or a validator) gives the bool a value between its two steps, then
// restores a state taken before. The restore leaves its on or off meaning as
// it was, yet the host must read back exactly the value the state holds.
struct InBetweenCase
{
    // The value put in the state for linkOnOfFButton.
    double stored;
    // The normalised value the host sets between the save and the restore.
    float hostValue;
};

void PrintTo (const InBetweenCase& inBetween, std::ostream* stream)
{
    *stream << "stored " << inBetween.stored << ", host set " << inBetween.hostValue;
}

class StateRestoreOfInBetweenValues : public ::testing::TestWithParam<InBetweenCase>
{};

TEST_P (StateRestoreOfInBetweenValues, TheBoolReadsExactlyTheStoredValue)
{
    VelmarchAudioProcessor processor;
    // The parameter object is kept so the normalised value the host sees can be read directly.
    auto* link = processor.valueTreeState->getParameter ("linkOnOfFButton");
    juce::ValueTree stored ("Zentrile");
    stored.appendChild (paramChild ("linkOnOfFButton", GetParam().stored), nullptr);
    restore (processor, stored);
    // Takes the blob after the restore, as a host would have stored it.
    const auto blob = blobOf (stateOf (processor));

    link->setValueNotifyingHost (GetParam().hostValue);
    // The host's value must be in place, unsnapped, before the restore; otherwise the case would
    // not exercise an in-between value.
    ASSERT_EQ (link->getValue(), GetParam().hostValue);

    processor.setStateInformation (blob.getData(), (int) blob.getSize());

    // Both the normalised value and the raw value must equal the stored one exactly, for example
    // 1.0 after the host set 0.96.
    EXPECT_EQ (link->getValue(), (float) GetParam().stored);
    EXPECT_EQ (rawValue (processor, "linkOnOfFButton"), (float) GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P (Cases, StateRestoreOfInBetweenValues,
                          ::testing::Values (InBetweenCase { 1.0, 0.96f },
                                             InBetweenCase { 1.0, 0.5f },
                                             InBetweenCase { 0.0, 0.04f },
                                             InBetweenCase { 0.0, 0.49f },
                                             // The meaning changes as well.
                                             InBetweenCase { 1.0, 0.3f },
                                             InBetweenCase { 0.0, 0.7f }));

TEST (State, ABlobWithoutThePresetPropertiesLeavesTheTreeWithoutThem)
{
    VelmarchAudioProcessor processor;
    juce::ValueTree bare ("Zentrile");
    // No preset properties are set, only a single child.
    bare.appendChild (paramChild ("driveKnob", 0.2), nullptr);

    restore (processor, bare);

    const auto tree = stateOf (processor);
    // Properties missing from the blob are not carried over from the state the processor held
    // before.
    EXPECT_FALSE (tree.hasProperty ("Current_Selected_Preset"));
    EXPECT_FALSE (tree.hasProperty ("Preset_Has_Been_Modified"));
}

TEST (State, UnknownParamChildrenAreKeptInEveryLaterBlob)
{
    VelmarchAudioProcessor processor;
    juce::ValueTree loaded ("Zentrile");
    // An id with no matching parameter, loaded first.
    loaded.appendChild (paramChild ("legacyKnob", 3.0), nullptr);
    loaded.appendChild (paramChild ("driveKnob", 0.2), nullptr);
    restore (processor, loaded);

    // Two save-and-restore rounds: each time the unknown child must stay first with its value 3.0,
    // beside the ten known children, giving 11 in all.
    for (int round = 0; round < 2; ++round)
    {
        const auto tree = stateOf (processor);
        ASSERT_EQ (tree.getNumChildren(), 11);
        EXPECT_EQ (tree.getChild (0)["id"].toString(), "legacyKnob");
        EXPECT_EQ ((double) tree.getChild (0)["value"], 3.0);
        restore (processor, tree);
    }
    EXPECT_FLOAT_EQ (rawValue (processor, "driveKnob"), 0.2f);
}

TEST (State, ASaveRightAfterAChangeHoldsTheNewValues)
{
    VelmarchAudioProcessor processor;
    // Every parameter gets normalised 0.25, which the check below requires to differ from each
    // default.
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (0.25f);
    // Saved without running the message loop, so the blob must already hold the new values rather
    // than wait for a timer.
    const auto immediate = stateOf (processor);

    for (const auto& child : immediate)
    {
        const auto id = child["id"].toString();
        // The stored double, narrowed to float, must equal the live value exactly.
        EXPECT_EQ ((float) (double) child["value"], rawValue (processor, id.toRawUTF8())) << id;
        EXPECT_NE ((double) child["value"], defaults.at (id)) << id;
    }
}

TEST (State, ABlobRoundTripsThroughAnotherProcessor)
{
    VelmarchAudioProcessor source;
    source.valueTreeState->getParameter ("lpKnob")->setValueNotifyingHost (0.25f);
    // Switches the link bool off, away from its default of 1.
    source.valueTreeState->getParameter ("linkOnOfFButton")->setValueNotifyingHost (0.0f);
    // Sets the preset name directly on the state tree the blob is taken from.
    source.valueTreeState->state.setProperty ("Current_Selected_Preset", "Edge", nullptr);

    // The values reach the tree through the parameter tree's timer.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (700);

    juce::MemoryBlock blob;
    source.getStateInformation (blob);

    VelmarchAudioProcessor target;
    target.setStateInformation (blob.getData(), (int) blob.getSize());

    // lpKnob's normalised 0.25 arrives in the target as 6500.
    EXPECT_FLOAT_EQ (rawValue (target, "lpKnob"), 6500.0f);
    EXPECT_EQ (rawValue (target, "linkOnOfFButton"), 0.0f);
    juce::MemoryBlock copy;
    target.getStateInformation (copy);
    // Saving the target must give back the source's blob byte for byte, preset name included.
    EXPECT_EQ (copy, blob);
}
} // namespace
