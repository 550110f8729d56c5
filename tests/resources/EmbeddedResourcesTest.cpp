/*
 * Checks the bitmaps and font compiled into BinaryData against a fixed table of sizes and frame
 * counts, and against EditorLayout's children. Bitmaps are looked up by index through the
 * temp_binary_data_ names, decoded once into a cache, and cut into frames stacked top to bottom.
 * Pixel helpers then probe them for opacity, mean brightness and the position of a knob's light
 * pointer. The tests built on these cover PNG format and size, opacity, differing frames, frame
 * edges that match the background, pointer rotation, meter brightness and loading the embedded
 * font.
 */
#include "editor/EditorLayout.h"

#include <BinaryData.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
// What every embedded bitmap must be, independently of the editor's layout
// table: pixel size, frames stacked top to bottom, and whether every pixel
// is opaque.
struct ExpectedBitmap
{
    // Index of the resource; resourceName builds its symbol name from it.
    int resource;
    // Readable label, also used as the test case name.
    const char* what;
    int width;
    int height;
    // Frames stacked vertically; the height must divide by this, for example DryMixKnob's 21696
    // rows give 339 per frame.
    int frames;
    // True if every pixel must have full alpha; false for the buttons, which must keep an alpha
    // channel.
    bool opaque;
};

// One entry per embedded bitmap, resources 2 to 17; resource 1 is the font tested at the end.
const ExpectedBitmap expectedBitmaps[] = {
    { 2, "BoostSwitch", 390, 1975, 5, true },
    { 3, "DeleteButton", 60, 120, 2, false },
    { 4, "DryMixKnob", 317, 21696, 64, true },
    { 5, "HighPassKnob", 212, 12032, 64, true },
    { 6, "InputTrimKnob", 310, 22336, 64, true },
    { 7, "DriveKnob", 332, 22016, 64, true },
    { 8, "LeftMeter", 77, 26496, 64, true },
    { 9, "PreviousButton", 60, 120, 2, false },
    { 10, "LinkToggle", 150, 192, 2, false },
    { 11, "LowPassKnob", 213, 11584, 64, true },
    { 12, "OutputTrimKnob", 314, 20864, 64, true },
    { 13, "OutputKnob", 333, 23040, 64, true },
    { 14, "RightMeter", 78, 26560, 64, true },
    { 15, "NextButton", 60, 120, 2, false },
    { 16, "SaveButton", 60, 120, 2, false },
    { 17, "Background", 2548, 1476, 1, true },
};

std::string resourceName (int resource)
{
    // Builds the BinaryData symbol name, for example temp_binary_data_4 for resource 4.
    return "temp_binary_data_" + std::to_string (resource);
}

juce::MemoryBlock resourceBytes (int resource)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceName (resource).c_str(), size);
    // A missing resource gives an empty block, which the first bitmap test reports as missing.
    return data != nullptr ? juce::MemoryBlock (data, (size_t) size) : juce::MemoryBlock();
}

// Decoded once per resource: the strips are large.
const juce::Image& decoded (int resource)
{
    // The cache lives for the whole test run, and std::map keeps references to its elements valid
    // across later insertions, so the returned reference stays usable.
    static std::map<int, juce::Image> cache;
    auto& image = cache[resource];
    // operator[] inserts a null image on first use, so a resource whose decode failed is tried
    // again on the next call.
    if (image.isNull())
    {
        const auto bytes = resourceBytes (resource);
        image = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
    }
    return image;
}

const EditorLayout::Child* childShowing (int resource)
{
    // Linear search of the layout table; the background has no child, so it gives nullptr.
    for (const auto& child : EditorLayout::children)
        if (child.resource == resource)
            return &child;
    return nullptr;
}

juce::Image frameOf (const juce::Image& strip, int frame, int frameCount)
{
    // Integer division: each frame is the strip height over the frame count, for example 1975 / 5
    // = 395 rows for the boost switch.
    const auto height = strip.getHeight() / frameCount;
    return strip.getClippedImage ({ 0, frame * height, strip.getWidth(), height });
}

bool everyPixelOpaque (const juce::Image& image)
{
    // An image without an alpha channel cannot hold a transparent pixel.
    if (! image.hasAlphaChannel())
        return true;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            if (pixels.getPixelColour (x, y).getAlpha() != 255)
                return false;
    return true;
}

float meanBrightness (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    double sum = 0.0;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            sum += pixels.getPixelColour (x, y).getPerceivedBrightness();
    // Average perceived brightness over all pixels, on JUCE's 0 to 1 scale.
    return (float) (sum / (pixels.width * pixels.height));
}

// Centre of the pointer's light inlay, the brightest, warm-white pixels of a knob frame.
juce::Point<float> pointerCentre (const juce::Image& frame)
{
    const juce::Image::BitmapData pixels (frame, juce::Image::BitmapData::readOnly);
    juce::Point<double> sum;
    int count = 0;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
        {
            const auto c = pixels.getPixelColour (x, y);
            // Only near-white, slightly warm pixels pass the thresholds; the result is the mean
            // position of those pixels.
            if (c.getRed() >= 240 && c.getGreen() >= 232 && c.getBlue() >= 212)
            {
                sum += { (double) x, (double) y };
                ++count;
            }
        }
    // When no pixel matches, the result is the origin, which callers treat as no pointer found.
    return count == 0 ? juce::Point<float>() : (sum / (double) count).toFloat();
}

class EmbeddedBitmap : public ::testing::TestWithParam<ExpectedBitmap>
{
};

TEST_P (EmbeddedBitmap, DecodesToItsExactSizeAndFrames)
{
    const auto& expected = GetParam();
    const auto bytes = resourceBytes (expected.resource);
    ASSERT_GT (bytes.getSize(), 0u) << resourceName (expected.resource) << " is missing";

    juce::MemoryInputStream stream (bytes, false);
    // Checks that the bytes carry a PNG header; the stream reads the block in place without
    // copying it.
    EXPECT_TRUE (juce::PNGImageFormat().canUnderstand (stream));

    const auto& image = decoded (expected.resource);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), expected.width);
    EXPECT_EQ (image.getHeight(), expected.height);
    // The strip must split into whole frames.
    EXPECT_EQ (image.getHeight() % expected.frames, 0);

    // The editor's layout table draws the same frames from it.
    if (const auto* child = childShowing (expected.resource))
    {
        EXPECT_EQ (child->frameCount, expected.frames);
        EXPECT_EQ (child->frameWidth, expected.width);
        EXPECT_EQ (child->frameHeight * child->frameCount, expected.height);
    }
    else
    {
        // Only the background may lack a layout child.
        EXPECT_EQ (expected.resource, EditorLayout::backgroundResource);
    }
}

TEST_P (EmbeddedBitmap, OpaqueWhereItCoversItsBoundsAndFramesDiffer)
{
    const auto& expected = GetParam();
    const auto& image = decoded (expected.resource);
    ASSERT_TRUE (image.isValid());

    if (expected.opaque)
        EXPECT_TRUE (everyPixelOpaque (image));
    else
        EXPECT_TRUE (image.hasAlphaChannel()); // buttons keep transparent surroundings

    // The first and last frames are compared pixel by pixel; more than 20 differing pixels count
    // as a real change of state.
    if (expected.frames > 1)
    {
        const auto first = frameOf (image, 0, expected.frames);
        const auto last = frameOf (image, expected.frames - 1, expected.frames);
        const juce::Image::BitmapData a (first, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b (last, juce::Image::BitmapData::readOnly);
        int differing = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                differing += a.getPixelColour (x, y) != b.getPixelColour (x, y) ? 1 : 0;
        EXPECT_GT (differing, 20) << "first and last frame look the same";
    }
}

// Knob, switch and meter frames carry the panel behind their rectangle, so
// their outer edge matches the background exactly and they sit seamlessly.
class FramesOverTheBackground : public ::testing::TestWithParam<int>
{
};

TEST_P (FramesOverTheBackground, MatchItAlongTheirEdges)
{
    const auto* child = childShowing (GetParam());
    ASSERT_NE (child, nullptr);
    const auto& background = decoded (EditorLayout::backgroundResource);
    const auto& strip = decoded (GetParam());
    ASSERT_TRUE (background.isValid() && strip.isValid());

    // Width in pixels of the border that is compared with the background.
    constexpr int ring = 3;
    const auto& r = child->bounds;
    for (int frame = 0; frame < child->frameCount; ++frame)
    {
        const auto image = frameOf (strip, frame, child->frameCount);
        // Each frame must be exactly the size of the child's bounds in the editor.
        ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (r.width, r.height));
        int mismatches = 0;
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x)
            {
                const auto onEdge = x < ring || y < ring || x >= r.width - ring || y >= r.height - ring;
                // Frame pixel (x, y) sits at (r.x + x, r.y + y) on the background and must equal
                // it exactly within the ring.
                if (onEdge && image.getPixelAt (x, y) != background.getPixelAt (r.x + x, r.y + y))
                    ++mismatches;
            }
        ASSERT_EQ (mismatches, 0) << "frame " << frame;
    }
}

std::string bitmapCaseName (const ::testing::TestParamInfo<ExpectedBitmap>& bitmap)
{
    return bitmap.param.what;
}

INSTANTIATE_TEST_SUITE_P (EveryBitmap, EmbeddedBitmap, ::testing::ValuesIn (expectedBitmaps), bitmapCaseName);

// The pointer turns clockwise from the lower left, through upright half-way
// along the strip, to the lower right.
class KnobStrip : public ::testing::TestWithParam<int>
{
};

TEST_P (KnobStrip, PointerTurnsClockwiseThroughUpright)
{
    const auto& strip = decoded (GetParam());
    ASSERT_TRUE (strip.isValid());

    juce::Point<float> at[5];
    // Start, quarter, middle, three quarters and end of the 64 frames.
    const int frames[] = { 0, 16, 32, 48, 63 };
    for (int i = 0; i < 5; ++i)
    {
        at[i] = pointerCentre (frameOf (strip, frames[i], 64));
        ASSERT_NE (at[i], juce::Point<float>()) << "no pointer in frame " << frames[i];
    }

    // Image y grows downward, so a smaller y is higher: the pointer moves left to right and is
    // highest at frame 32.
    EXPECT_LT (at[0].x, at[2].x);
    EXPECT_LT (at[2].x, at[4].x);
    EXPECT_LT (at[1].y, at[0].y); // leaving the lower left upwards: clockwise
    EXPECT_LT (at[3].y, at[4].y); // reaching the lower right from above
    EXPECT_LT (at[2].y, at[1].y); // upright at the middle
    EXPECT_LT (at[2].y, at[3].y);
    // Horizontally, the middle frame's pointer lies within 3 pixels of the midpoint between the
    // start and end positions.
    EXPECT_NEAR (at[2].x, (at[0].x + at[4].x) * 0.5f, 3.0f);
}

std::string resourceCaseName (const ::testing::TestParamInfo<int>& resource)
{
    return resourceName (resource.param);
}

// Every bitmap marked opaque except the background itself, which the others are compared with.
INSTANTIATE_TEST_SUITE_P (EveryOpaqueStrip, FramesOverTheBackground,
                          ::testing::Values (2, 4, 5, 6, 7, 8, 11, 12, 13, 14), resourceCaseName);

// The seven 64-frame knob strips; the meters 8 and 14 also have 64 frames but are tested by
// brightness instead.
INSTANTIATE_TEST_SUITE_P (EveryKnob, KnobStrip, ::testing::Values (4, 5, 6, 7, 11, 12, 13), resourceCaseName);

TEST (BoostSwitchStrip, PointsAtPositionsOneToFiveFromLeftToRightOverTheTop)
{
    const auto& strip = decoded (2);
    ASSERT_TRUE (strip.isValid());

    juce::Point<float> at[5];
    for (int frame = 0; frame < 5; ++frame)
        at[frame] = pointerCentre (frameOf (strip, frame, 5));

    // Each position lies more than 10 pixels to the right of the one before.
    for (int frame = 1; frame < 5; ++frame)
        EXPECT_GT (at[frame].x, at[frame - 1].x + 10.0f) << "frame " << frame;
    // Frame 2 is the highest, and the y order traces an arc over the top.
    EXPECT_LT (at[2].y, at[1].y);
    EXPECT_LT (at[2].y, at[3].y);
    EXPECT_LT (at[1].y, at[0].y);
    EXPECT_LT (at[3].y, at[4].y);
}

TEST (MeterStrips, LightUpFromDarkToFull)
{
    for (int resource : { 8, 14 })
    {
        const auto& strip = decoded (resource);
        ASSERT_TRUE (strip.isValid());
        // Brightness must never drop from one frame to the next by more than a small tolerance.
        auto previous = meanBrightness (frameOf (strip, 0, 64));
        for (int frame = 1; frame < 64; ++frame)
        {
            const auto brightness = meanBrightness (frameOf (strip, frame, 64));
            // Frames with the same number of lamps lit may differ by rounding only.
            EXPECT_GE (brightness, previous - 1.0e-4f) << resourceName (resource) << " frame " << frame;
            previous = brightness;
        }
        // The fully lit frame must be more than twice as bright as the dark one.
        EXPECT_GT (meanBrightness (frameOf (strip, 63, 64)), 2.0f * meanBrightness (frameOf (strip, 0, 64)));
    }
}

TEST (EmbeddedFont, LoadsAsATypefaceFromItsOwnSize)
{
    // Resource 1 is the font; its size comes from the generated symbol.
    ASSERT_GT (BinaryData::temp_binary_data_1Size, 0);
    const auto typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::temp_binary_data_1,
                                                                   (size_t) BinaryData::temp_binary_data_1Size);
    ASSERT_NE (typeface, nullptr);
    // Loaded from memory alone, the typeface must still report its family name.
    EXPECT_EQ (typeface->getName(), "Open Sans");

    juce::Font font (typeface);
    font.setHeight (30.0f);
    // Width checks at height 30 show the glyphs have real advances and outlines rather than an
    // empty face.
    EXPECT_GT (font.getStringWidthFloat ("No Preset Selected"), 100.0f);

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, "Zentrile", 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    EXPECT_GT (outline.getBounds().getWidth(), 80.0f);
}
}
