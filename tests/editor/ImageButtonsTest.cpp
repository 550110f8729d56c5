/*
 * Checks which frame of a two-frame test strip each editor image button draws. Push buttons choose
 * the frame by mouse state and draw it into the upper half of their bounds. Toggles choose it by
 * toggle state and fill their whole bounds. Each check paints the button into a fresh image and
 * reads the frame index back from a pixel's colour. Clicks only land after the message loop has
 * run.
 */
#include "StripImages.h"
#include "editor/FenwardenSimpleButton.h"
#include "editor/Fenwardentogglebutton.h"

#include <gtest/gtest.h>

namespace
{
using namespace StripImages;

// The frame painted at a pixel of a button; -1 where nothing was painted.
int frameAt (juce::Button& button, int x, int y)
{
    // The whole button is painted again on every call, so a state set just before the call shows
    // up in the result.
    return frameOfColour (paintIntoImage (button).getPixelAt (x, y));
}

class PushButton : public ::testing::Test
{
protected:
    PushButton()
    {
        // The editor's push buttons: a 60 x 120 strip in 70 x 140 bounds.
        button.buttonImage = makeStrip (60, 60, 2);
        button.setSize (70, 140);
    }

    FenwardenSimpleButton button { "Save Button" };
};

TEST_F (PushButton, ShowsTheUpperFrameUpAndWhileHoveredAndTheLowerWhileDown)
{
    // The point (35, 35) is the centre of the upper half, away from the blended edges.
    EXPECT_EQ (frameAt (button, 35, 35), 0);

    button.setState (juce::Button::buttonOver);
    EXPECT_EQ (frameAt (button, 35, 35), 0);

    button.setState (juce::Button::buttonDown);
    EXPECT_EQ (frameAt (button, 35, 35), 1);

    button.setState (juce::Button::buttonNormal);
    EXPECT_EQ (frameAt (button, 35, 35), 0);
}

TEST_F (PushButton, FillsTheUpperHalfOfItsBoundsOnly)
{
    const auto picture = paintIntoImage (button);

    // The stretched frame's outermost pixels blend with the transparent
    // surroundings, so its corners are taken one pixel in.
    for (auto [x, y] : { std::pair { 1, 1 }, { 68, 1 }, { 1, 68 }, { 68, 68 } })
        EXPECT_EQ (frameOfColour (picture.getPixelAt (x, y)), 0) << x << ", " << y;
    // Rows 70 to 139 are the lower half, which must stay fully transparent.
    for (int y = 70; y < 140; ++y)
        EXPECT_EQ (picture.getPixelAt (35, y).getAlpha(), 0) << y;
}

TEST_F (PushButton, OddHeightsTruncateTheHalves)
{
    // Two frames of 3 rows and one row left over, into 9 x 11 bounds: the
    // frame fills rows 0 to 4, the leftover row never shows.
    button.buttonImage = makeStrip (9, 3, 2, 1);
    button.setSize (9, 11);
    // Pressing selects frame 1, so the expected colour is the one whose red is 4.
    button.setState (juce::Button::buttonDown);
    const auto picture = paintIntoImage (button);

    EXPECT_EQ (frameOfColour (picture.getPixelAt (4, 0)), 1);
    EXPECT_EQ (frameOfColour (picture.getPixelAt (4, 4)), 1);
    for (int y = 5; y < 11; ++y)
        EXPECT_EQ (picture.getPixelAt (4, y).getAlpha(), 0) << y;
}

TEST_F (PushButton, LooksTheSameWhenDisabled)
{
    button.setEnabled (false);

    EXPECT_EQ (frameAt (button, 35, 35), 0);
}

TEST_F (PushButton, PaintsNothingWithoutAnImageAndStillClicks)
{
    // With an empty image nothing is drawn, but the button must still react to input.
    button.buttonImage = {};
    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    button.setState (juce::Button::buttonDown);
    EXPECT_TRUE (isTransparent (paintIntoImage (button)));

    // triggerClick delivers the click asynchronously, so the dispatch loop runs for 50 ms before
    // the count is read.
    button.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (clicks, 1);
}

class Toggle : public ::testing::Test
{
protected:
    Toggle()
    {
        // The editor's link toggle: a 150 x 192 strip in 75 x 48 bounds.
        toggle.buttonImage = makeStrip (150, 96, 2);
        toggle.setSize (75, 48);
    }

    Fenwardentogglebutton toggle { "linkOnOfFButton" };
};

TEST_F (Toggle, ShowsTheUpperFrameOnAndTheLowerFrameOffOverItsWholeBounds)
{
    toggle.setToggleState (true, juce::dontSendNotification);
    // As in the push-button check, the corners are sampled one pixel in, because the edge pixels
    // blend with the transparent canvas.
    for (auto [x, y] : { std::pair { 1, 1 }, { 73, 1 }, { 1, 46 }, { 73, 46 } })
        EXPECT_EQ (frameAt (toggle, x, y), 0) << x << ", " << y;

    toggle.setToggleState (false, juce::dontSendNotification);
    for (auto [x, y] : { std::pair { 1, 1 }, { 73, 1 }, { 1, 46 }, { 73, 46 } })
        EXPECT_EQ (frameAt (toggle, x, y), 1) << x << ", " << y;
}

TEST_F (Toggle, HoveringAndPressingLeaveThePictureToTheState)
{
    for (bool on : { true, false })
    {
        toggle.setToggleState (on, juce::dontSendNotification);
        // For both toggle states, every mouse state must leave the frame unchanged.
        for (auto state : { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown })
        {
            toggle.setState (state);
            EXPECT_EQ (frameAt (toggle, 37, 24), on ? 0 : 1) << on << " " << (int) state;
        }
    }
}

TEST_F (Toggle, AClickFlipsTheState)
{
    toggle.setToggleState (true, juce::dontSendNotification);

    toggle.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    EXPECT_FALSE (toggle.getToggleState());
    // After the click the toggle is off, so the lower frame, index 1, shows at the centre.
    EXPECT_EQ (frameAt (toggle, 37, 24), 1);
}

TEST_F (Toggle, PaintsNothingWithoutAnImage)
{
    toggle.buttonImage = {};
    toggle.setToggleState (true, juce::dontSendNotification);

    EXPECT_TRUE (isTransparent (paintIntoImage (toggle)));
}
} // namespace
