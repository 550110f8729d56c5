#include "editor/EditorSize.h"

#include <cmath>

namespace EditorSize
{
namespace
{
// A width divided by the design width in single precision and multiplied
// back lands within about 0.0002 of that width.
constexpr double wholeWidthTolerance = 0.001;

juce::Rectangle<int> ofWidth (int width)
{
    return { width, heightFor (width) };
}
} // namespace

int heightFor (int width)
{
    return juce::roundToInt ((double) width / aspectRatio);
}

juce::Rectangle<int> forRatio (double ratio)
{
    if (std::isnan (ratio))
        ratio = defaultRatio;
    ratio = juce::jlimit (minimumRatio, maximumRatio, ratio);
    return ofWidth ((int) (ratio * (double) EditorLayout::designWidth + wholeWidthTolerance));
}

bool isAllowed (juce::Rectangle<int> size)
{
    return size.getWidth() >= minimumWidth && size.getWidth() <= maximumWidth
           && size.getHeight() >= minimumHeight && size.getHeight() <= maximumHeight
           && std::abs ((double) size.getWidth() / aspectRatio - (double) size.getHeight()) < 1.0;
}

juce::Rectangle<int> largestWithin (juce::Rectangle<int> area)
{
    const double ratio = juce::jmin ((double) area.getWidth() / (double) EditorLayout::designWidth,
                                     (double) area.getHeight() / (double) EditorLayout::designHeight);
    auto size = forRatio (ratio);

    // The rounded height may pass the area's by a pixel.
    while (size.getHeight() > area.getHeight() && size.getWidth() > minimumWidth)
        size = ofWidth (size.getWidth() - 1);
    return size;
}
} // namespace EditorSize
