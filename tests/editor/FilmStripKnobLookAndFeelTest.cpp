/*
 * Tests the film-strip look-and-feel used for the knobs. It picks a frame from the slider's value
 * along its range, scaled to the last frame index and rounded up, and copies that frame at its own
 * size from a strip of frames stacked top to bottom. StripImages builds strips whose frames each
 * have their own colour, and frameOfColour turns a painted pixel back into a frame index, so a
 * test can tell which frame was drawn. Other cases cover clamping, a missing or short strip, and
 * the strip sizes that each knob's subclass carries.
 */
#include "StripImages.h"
#include "editor/FilmStripKnobLookAndFeel.h"
#include "editor/KnobLookAndFeels.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

namespace
{
using namespace StripImages;

// A frame of 6 x 5 pixels with 63 as the last index, that is 64 frames.
constexpr FilmStripKnobLookAndFeel::Frames smallFrames { 6, 5, 63 };

// A rotary knob without a text box at its frame's size, as the editor
// makes them.
struct Knob
{
    // The slider is sized to one frame, so the drawn frame should fill it.
    explicit Knob (FilmStripKnobLookAndFeel& lookAndFeel)
    {
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setSize (lookAndFeel.frames.width, lookAndFeel.frames.height);
        slider.setLookAndFeel (&lookAndFeel);
    }
    // Clears the look-and-feel before the slider is destroyed, because the look-and-feel it points
    // to may be destroyed right after.
    ~Knob() { slider.setLookAndFeel (nullptr); }

    // The frame painted over the whole knob; -1 when it is not one frame.
    int frameShown()
    {
        const auto picture = paintIntoImage (slider);
        const int frame = frameOfColour (picture.getPixelAt (0, 0));
        // Only the top-left and bottom-right pixels are compared; a mismatch means the frame was
        // misplaced or missing, reported as -1.
        if (frameOfColour (picture.getPixelAt (slider.getWidth() - 1, slider.getHeight() - 1)) != frame)
            return -1;
        return frame;
    }

    juce::Slider slider;
};

struct KnobCase
{
    const char* name;
    const char* parameterId;
    float value;
    int lastFrameIndex;
    int frame;
};

void PrintTo (const KnobCase& knobCase, std::ostream* stream) { *stream << knobCase.name; }

// The knobs take their ranges from the processor's parameters.
class KnobFrame : public ::testing::TestWithParam<KnobCase>
{
protected:
    // One processor serves every case in the suite; each case sets the parameter it checks, so
    // values left by earlier cases do not matter.
    static void SetUpTestSuite() { processor = std::make_unique<VelmarchAudioProcessor>(); }
    static void TearDownTestSuite() { processor.reset(); }

    static std::unique_ptr<VelmarchAudioProcessor> processor;
};

std::unique_ptr<VelmarchAudioProcessor> KnobFrame::processor;

TEST_P (KnobFrame, IsThePositionAlongTheRangeTimesTheLastFrameRoundedUp)
{
    const auto& knobCase = GetParam();
    // The strip holds exactly lastFrameIndex + 1 frames of 6 x 5.
    FilmStripKnobLookAndFeel lookAndFeel { makeStrip (6, 5, knobCase.lastFrameIndex + 1),
                                           { 6, 5, knobCase.lastFrameIndex } };
    Knob knob { lookAndFeel };
    auto& tree = *processor->valueTreeState;
    // Declared after the knob, so it detaches before the slider goes; it carries the parameter's
    // value and range onto the slider.
    juce::AudioProcessorValueTreeState::SliderAttachment attachment { tree, knobCase.parameterId, knob.slider };

    auto* parameter = tree.getParameter (knobCase.parameterId);
    // The value is in parameter units and is converted to normalised form for the host call, which
    // the attachment then passes on to the slider.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (knobCase.value));

    // Confirms the slider really holds the value before its frame is checked.
    ASSERT_FLOAT_EQ ((float) knob.slider.getValue(), knobCase.value);
    EXPECT_EQ (knob.frameShown(), knobCase.frame);
}

// Drive runs from 0 to 0.5: at 0.25 the position is half, and 0.5 × 63 = 31.5 rounds up to 32,
// while 0.0001 is a sliver above zero and already rounds up to frame 1. Boost uses a five-frame
// strip, one frame per value.
INSTANTIATE_TEST_SUITE_P (
    Parameters, KnobFrame,
    ::testing::Values (
        KnobCase { "DriveMinimum", "driveKnob", 0.0f, 63, 0 },
        KnobCase { "DriveOneStep", "driveKnob", 0.0001f, 63, 1 },
        KnobCase { "DriveHalf", "driveKnob", 0.25f, 63, 32 },
        KnobCase { "DriveMaximum", "driveKnob", 0.5f, 63, 63 },
        KnobCase { "OutputDefault", "outputKnob", 0.4f, 63, 51 },
        KnobCase { "InputTrimZero", "intrimKnob", 0.0f, 63, 32 },
        KnobCase { "OutputTrimZero", "outtrimKnob", 0.0f, 63, 32 },
        KnobCase { "DryMixZero", "drymixKnob", 0.0f, 63, 57 },
        KnobCase { "HighPass1000", "hpKnob", 1000.0f, 63, 32 },
        KnobCase { "LowPass11000", "lpKnob", 11000.0f, 63, 32 },
        KnobCase { "LowPassMaximum", "lpKnob", 20000.0f, 63, 63 },
        KnobCase { "Boost0", "boostKnob", 0.0f, 4, 0 },
        KnobCase { "Boost1", "boostKnob", 1.0f, 4, 1 },
        KnobCase { "Boost2", "boostKnob", 2.0f, 4, 2 },
        KnobCase { "Boost3", "boostKnob", 3.0f, 4, 3 },
        KnobCase { "Boost4", "boostKnob", 4.0f, 4, 4 }),
    [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

TEST (KnobLookAndFeel, DrawsTheFrameAtItsOwnSizeAtTheGivenCornerWhateverTheArea)
{
    FilmStripKnobLookAndFeel lookAndFeel { makeStrip (6, 5, 64), smallFrames };
    juce::Slider slider;
    slider.setRange (0.0, 1.0);
    slider.setValue (1.0);
    juce::Image canvas (juce::Image::ARGB, 40, 40, true);
    juce::Graphics g (canvas);

    // sliderPos is passed as 0 while the slider holds 1, yet frame 63 is expected, so the frame
    // follows the slider's value and not that argument; the 30 x 20 area is larger than the frame.
    lookAndFeel.drawRotarySlider (g, 3, 4, 30, 20, 0.0f, 0.0f, 1.0f, slider);

    EXPECT_EQ (frameOfColour (canvas.getPixelAt (3, 4)), 63);
    EXPECT_EQ (frameOfColour (canvas.getPixelAt (8, 8)), 63);
    // Pixels just left of, above, right of and below the 6 x 5 frame at (3, 4), and one inside the
    // area but past the frame, must stay untouched.
    for (auto [x, y] : { std::pair { 2, 4 }, { 3, 3 }, { 9, 4 }, { 3, 9 }, { 20, 15 } })
        EXPECT_EQ (canvas.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
}

TEST (KnobLookAndFeel, DrawsNothingWithoutAStrip)
{
    FilmStripKnobLookAndFeel lookAndFeel { juce::Image(), smallFrames };
    Knob knob { lookAndFeel };
    knob.slider.setRange (0.0, 1.0);
    knob.slider.setValue (0.5);

    EXPECT_TRUE (isTransparent (paintIntoImage (knob.slider)));
}

TEST (KnobLookAndFeel, FrameIndexOutsideTheRangeIsClampedAndAnEmptyRangeShowsTheFirstFrame)
{
    // frameIndexFor takes the value, the range's start and end, and the last frame index.
    const auto frameFor = FilmStripKnobLookAndFeel::frameIndexFor;
    const double nan = std::numeric_limits<double>::quiet_NaN();

    EXPECT_EQ (frameFor (-1.0, 0.0, 1.0, 63), 0);
    EXPECT_EQ (frameFor (2.0, 0.0, 1.0, 63), 63);
    // With an empty range at 1, a value on it gives frame 0 and a value above it gives the last
    // frame; NaN gives frame 0.
    EXPECT_EQ (frameFor (1.0, 1.0, 1.0, 63), 0);
    EXPECT_EQ (frameFor (2.0, 1.0, 1.0, 63), 63);
    EXPECT_EQ (frameFor (nan, 0.0, 1.0, 63), 0);
}

TEST (KnobLookAndFeel, AShortStripDrawsOnlyWhatItHolds)
{
    // Ten frames where 64 are expected: the last frame lies outside the
    // strip, and nothing of it is drawn.
    FilmStripKnobLookAndFeel lookAndFeel { makeStrip (6, 5, 10), smallFrames };
    Knob knob { lookAndFeel };
    knob.slider.setRange (0.0, 1.0);

    // 0.1 × 63 = 6.3, rounded up to 7, which lies inside the ten frames.
    knob.slider.setValue (0.1);
    EXPECT_EQ (knob.frameShown(), 7);

    // Frame 63 would begin past the strip's end, so nothing is drawn at all.
    knob.slider.setValue (1.0);
    EXPECT_TRUE (isTransparent (paintIntoImage (knob.slider)));
}
// One knob subclass, built through a factory as the base type, with the frame size and last index
// it should carry.
struct NamedKnob
{
    const char* name;
    std::function<std::unique_ptr<FilmStripKnobLookAndFeel>()> make;
    FilmStripKnobLookAndFeel::Frames frames;
};

// Each instantiation yields a factory for that subclass, so subclasses of different types can
// share one list.
template <typename LookAndFeel>
std::function<std::unique_ptr<FilmStripKnobLookAndFeel>()> maker()
{
    return [] { return std::make_unique<LookAndFeel>(); };
}

TEST (KnobLookAndFeel, EachKnobsStripHoldsItsFramesAtTheFrameSize)
{
    for (const auto& knob : { NamedKnob { "drive", maker<CustomLookAndFeel2A>(), { 332, 344, 63 } },
                              { "boost", maker<CustomLookAndFeelBOOST>(), { 390, 395, 4 } },
                              { "dry mix", maker<CustomLookAndFeel2B>(), { 317, 339, 63 } },
                              { "output", maker<CustomLookAndFeel2C>(), { 333, 360, 63 } },
                              { "input trim", maker<CustomLookAndFeel2D>(), { 310, 349, 63 } },
                              { "output trim", maker<CustomLookAndFeel2E>(), { 314, 326, 63 } },
                              { "low-pass", maker<CustomLookAndFeel2F>(), { 213, 181, 63 } },
                              { "high-pass", maker<CustomLookAndFeel2G>(), { 212, 188, 63 } } })
    {
        const auto lookAndFeel = knob.make();
        const auto& frames = lookAndFeel->frames;

        EXPECT_EQ (frames.width, knob.frames.width) << knob.name;
        EXPECT_EQ (frames.height, knob.frames.height) << knob.name;
        EXPECT_EQ (frames.lastIndex, knob.frames.lastIndex) << knob.name;
        EXPECT_EQ (lookAndFeel->stripImage.getWidth(), frames.width) << knob.name;
        // Frames are stacked top to bottom, so the strip is one frame wide and lastIndex + 1
        // frames tall.
        EXPECT_EQ (lookAndFeel->stripImage.getHeight(), (frames.lastIndex + 1) * frames.height) << knob.name;
    }
}
} // namespace
