#include "platform/HostParameterTable.h"
#include "tests/platform/ExpectedParameters.h"

#include <gtest/gtest.h>

namespace
{
class HostIdentifierTest : public ::testing::TestWithParam<std::u32string>
{
};

TEST_P (HostIdentifierTest, FollowsTheRuleOverCodePoints)
{
    const auto& id = GetParam();
    const auto utf8 = juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::juce_wchar*> (id.c_str())));

    EXPECT_EQ (HostParameterTable::hostIdentifierFor (utf8), ExpectedParameters::hostIdentifier (id));
}

// Short and long IDs (the hash wraps many times over the long ones), IDs
// whose hash has the top bit set before clearing ("outputKnob", the guitar),
// and characters beyond ASCII, which count as one code point each, not as
// their UTF-8 bytes.
INSTANTIATE_TEST_SUITE_P (Strings, HostIdentifierTest,
                          ::testing::Values (U"", U"a", U"outputKnob", U"linkOnOfFButton",
                                             U"aVeryLongParameterIdentifierThatWrapsAroundManyTimes",
                                             U"zzzzzzzzzzzz", U"gain\u00e9", U"\U0001F3B8Knob"));

TEST (HostIdentifierValues, MatchHandWorkedExamples)
{
    EXPECT_EQ (HostParameterTable::hostIdentifierFor (""), 0u);
    EXPECT_EQ (HostParameterTable::hostIdentifierFor ("a"), 97u);
    EXPECT_EQ (HostParameterTable::hostIdentifierFor ("ab"), 31u * 97u + 98u);
    // Wraps to 0xB40E7317 in 32 bits; clearing the top bit leaves 0x340E7317.
    EXPECT_EQ (HostParameterTable::hostIdentifierFor ("outputKnob"), 0x340E7317u);
}
} // namespace
