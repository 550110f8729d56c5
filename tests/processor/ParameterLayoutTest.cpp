/*
 * Checks the processor's parameter list against a fixed table. Each of the first nine entries,
 * picked by the test parameter, must be a float parameter whose ID, name, range, text and stored
 * default match its row. Entry 9 must be an on-by-default bool. A last test checks the state
 * tree's type string and that it has no undo manager. Each test builds its own processor, so no
 * state passes from one case to another.
 */
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
// One expected float parameter: its ID and display name, the range's start, end and step, the
// default as a raw value, and the text the parameter shows for that default.
struct ParameterRow
{
    const char* id;
    const char* name;
    float start, end, interval, defaultValue;
    const char* defaultText;
};

// The ten parameters in their order of creation.
const ParameterRow rows[] = {
    { "outputKnob", "Output Knob", 0.0f, 0.5f, 0.0001f, 0.4f, "0.4000" },
    { "driveKnob", "Drive", 0.0f, 0.5f, 0.0001f, 0.1f, "0.1000" },
    { "intrimKnob", "Input Adj", -12.0f, 12.0f, 0.1f, 0.0f, "0.0" },
    { "outtrimKnob", "Output Adj", -12.0f, 12.0f, 0.1f, 0.0f, "0.0" },
    { "drymixKnob", "Dry Mix", -100.0f, 12.0f, 0.1f, -100.0f, "-100.0" },
    { "lpKnob", "Low Pass", 2000.0f, 20000.0f, 0.1f, 20000.0f, "20000.0" },
    { "hpKnob", "High Pass", 20.0f, 2000.0f, 0.1f, 20.0f, "20.0" },
    { "modelKnob", "Model", 0.0f, 4.0f, 1.0f, 0.0f, "0" },
    { "boostKnob", "Boost", 0.0f, 4.0f, 1.0f, 0.0f, "0" },
};

// Gives every case a new processor. GetParam() indexes both the rows table and the processor's
// parameter list, so the table must follow the order in which the parameters are created.
class ParameterLayout : public ::testing::TestWithParam<int>
{
protected:
    VelmarchAudioProcessor processor;
};

TEST_P (ParameterLayout, FloatParameterMatchesItsRow)
{
    const int index = GetParam();
    const auto& row = rows[index];
    const auto& parameters = processor.getParameters();
    // The nine float rows plus the bool at index 9, which is checked in its own test below.
    ASSERT_EQ (parameters.size(), 10);

    auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (parameters[index]);
    ASSERT_NE (parameter, nullptr);
    EXPECT_EQ (parameter->getParameterID(), row.id);
    EXPECT_EQ (parameter->getName (100), row.name);
    // The label is expected to be the parameter ID itself, not a unit.
    EXPECT_EQ (parameter->getLabel(), row.id);
    EXPECT_EQ (parameter->getVersionHint(), 0);
    EXPECT_EQ (parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);
    EXPECT_TRUE (parameter->isAutomatable());
    EXPECT_FALSE (parameter->isMetaParameter());
    EXPECT_EQ (parameter->range.start, row.start);
    EXPECT_EQ (parameter->range.end, row.end);
    EXPECT_EQ (parameter->range.interval, row.interval);
    EXPECT_EQ (parameter->range.skew, 1.0f);
    EXPECT_FALSE (parameter->range.symmetricSkew);
    // The rows expect the decimals to follow the step: 0.0001 gives four decimals (0.4000), 0.1
    // gives one (20000.0), and 1.0 gives none (0).
    EXPECT_EQ (parameter->getCurrentValueAsText(), row.defaultText);
    // The raw tree value is in real units, not normalised, so it is compared with the row's
    // default directly.
    EXPECT_FLOAT_EQ (processor.valueTreeState->getRawParameterValue (row.id)->load(), row.defaultValue);
}

// Range is half-open, so the cases are indices 0 to 8. Each case is named after its parameter ID.
INSTANTIATE_TEST_SUITE_P (Rows, ParameterLayout, ::testing::Range (0, 9),
                          [] (const auto& param) { return std::string (rows[param.param].id); });

TEST (ParameterLayoutLink, IsAnOnByDefaultBoolLabelledWithItsId)
{
    VelmarchAudioProcessor processor;
    // Index 9 comes right after the nine float parameters.
    auto* link = dynamic_cast<juce::AudioParameterBool*> (processor.getParameters()[9]);

    ASSERT_NE (link, nullptr);
    EXPECT_EQ (link->getParameterID(), "linkOnOfFButton");
    EXPECT_EQ (link->getName (100), "Link");
    EXPECT_EQ (link->getLabel(), "linkOnOfFButton");
    // On by default: get() is true and the raw tree value is 1.0.
    EXPECT_TRUE (link->get());
    EXPECT_EQ (processor.valueTreeState->getRawParameterValue ("linkOnOfFButton")->load(), 1.0f);
}

TEST (ParameterLayoutTree, HasTheProductTypeAndNoUndoManager)
{
    VelmarchAudioProcessor processor;

    EXPECT_EQ (processor.valueTreeState->state.getType().toString(), "Zentrile");
    // A null undo manager means that parameter changes are not recorded for undo.
    EXPECT_EQ (processor.valueTreeState->undoManager, nullptr);
}
} // namespace
