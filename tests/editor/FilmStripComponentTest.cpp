#include "StripImages.h"
#include "editor/FilmStripComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace StripImages;

// A meter as the editor sets it up, on a colour-coded strip of 64 frames of
// 77 x 414 pixels, shown at its frame size.
class Meter : public ::testing::Test
{
protected:
    Meter()
    {
        meter.stripImage = makeStrip (77, 414, 64);
        meter.numFrames = 64;
        meter.setSize (77, 414);
    }

    // The frame shown at the given level, read from the painted pixels;
    // -1 when what was painted is not one whole frame.
    int frameShownAt (float levelValue)
    {
        level = levelValue;
        const auto picture = paintIntoImage (meter);
        const int w = meter.getWidth(), h = meter.getHeight();
        const int frame = frameOfColour (picture.getPixelAt (w / 2, h / 2));
        // A stretched frame's outermost pixels blend with the transparent
        // surroundings, so the corners are taken one pixel in.
        for (auto [x, y] : { std::pair { 1, 1 }, { w - 2, 1 }, { 1, h - 2 }, { w - 2, h - 2 } })
            if (frameOfColour (picture.getPixelAt (x, y)) != frame)
                return -1;
        return frame;
    }

    std::atomic<float> level { 0.0f };
    FilmStripComponent meter { level };
};

struct LevelCase
{
    const char* name;
    float level;
    int frame;
};

void PrintTo (const LevelCase& levelCase, std::ostream* stream) { *stream << levelCase.name; }

class MeterLevel : public Meter,
                   public ::testing::WithParamInterface<LevelCase>
{};

TEST_P (MeterLevel, ShowsTheFrameOfTheLevelTimesTheFrameCountTruncated)
{
    EXPECT_EQ (frameShownAt (GetParam().level), GetParam().frame);
}

constexpr float infinity = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P (
    Levels, MeterLevel,
    ::testing::Values (
        LevelCase { "Zero", 0.0f, 0 },
        LevelCase { "Half", 0.5f, 32 },
        LevelCase { "JustBelowOneFrame", 0.0155f, 0 },
        LevelCase { "OneFrame", 1.0f / 64.0f, 1 },
        LevelCase { "One", 1.0f, 63 },
        LevelCase { "AboveOne", 1.9f, 63 },
        LevelCase { "Negative", -0.3f, 0 },
        LevelCase { "Infinity", infinity, 63 },
        LevelCase { "MinusInfinity", -infinity, 0 },
        LevelCase { "NotANumber", std::numeric_limits<float>::quiet_NaN(), 0 }),
    [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

TEST_F (Meter, EveryWholeFrameLevelShowsItsFrameAndTheFloatBelowItThePreviousOne)
{
    for (int k = 1; k < 64; ++k)
    {
        const float exact = (float) k / 64.0f;
        EXPECT_EQ (frameShownAt (exact), k) << k;
        EXPECT_EQ (frameShownAt (std::nextafter (exact, 0.0f)), k - 1) << k;
    }
}

TEST_F (Meter, RowsBelowTheLastWholeFrameNeverShow)
{
    // 64 frames of 10 rows and 7 rows left over: the frame height is 10.
    meter.stripImage = makeStrip (77, 10, 64, 7);
    meter.setSize (77, 10);

    EXPECT_EQ (frameShownAt (1.0f), 63);
    EXPECT_EQ (frameShownAt (0.5f), 32);
}

TEST_F (Meter, StretchesTheFrameOverBoundsOfAnotherSize)
{
    meter.setSize (20, 900);

    EXPECT_EQ (frameShownAt (0.5f), 32);
}

TEST_F (Meter, PaintsNothingWithoutAnImage)
{
    meter.stripImage = {};
    level = 0.5f;

    EXPECT_TRUE (isTransparent (paintIntoImage (meter)));
}

TEST_F (Meter, TwoMetersOnOneLevelShowTheSameFrameEachFromItsOwnStrip)
{
    // The editor's right meter: 78 x 26560 pixels, frames of 415 rows.
    FilmStripComponent right { level };
    right.stripImage = makeStrip (78, 415, 64);
    right.numFrames = 64;
    right.setSize (78, 415);

    for (float value : { 0.0f, 0.3f, 0.77f, 1.0f })
    {
        const int leftFrame = frameShownAt (value);
        const auto picture = paintIntoImage (right);
        EXPECT_NE (leftFrame, -1) << value;
        EXPECT_EQ (frameOfColour (picture.getPixelAt (0, 0)), leftFrame) << value;
        EXPECT_EQ (frameOfColour (picture.getPixelAt (77, 414)), leftFrame) << value;
    }
}

TEST_F (Meter, StartsWithoutBoundsHiddenAndWithoutARunningTimerAtFullOpacity)
{
    FilmStripComponent fresh { level };

    EXPECT_FALSE (fresh.stripImage.isValid());
    EXPECT_TRUE (fresh.getBounds().isEmpty());
    EXPECT_FALSE (fresh.isVisible());
    EXPECT_FALSE (fresh.isTimerRunning());
    EXPECT_EQ (fresh.opacity, 1.0f);
}
} // namespace
