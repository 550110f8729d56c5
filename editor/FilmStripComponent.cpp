/*
 * Picks a frame from the shared level on each paint and draws it stretched over the component; the
 * timer only asks for repaints, so the level is read whenever painting happens.
 */
#include "editor/FilmStripComponent.h"

FilmStripComponent::FilmStripComponent (std::atomic<float>& levelToShow)
    : level (levelToShow)
{
}

int FilmStripComponent::frameIndexFor (float levelValue, std::size_t frameCount) noexcept
{
    if (frameCount == 0)
        return 0;

    const auto lastFrame = (int) frameCount - 1;
    // Example: level 0.5 with 10 frames gives position 5.0, frame 5; level 1.0 gives 10.0, clamped
    // to frame 9.
    const float position = juce::jmax (0.0f, levelValue) * (float) frameCount;

    // Compared before the conversion to int, which is undefined for an
    // infinite or NaN position.
    if (! (position >= 0.0f))
        return 0;
    if (position >= (float) lastFrame)
        return lastFrame;
    return (int) position;
}

void FilmStripComponent::paint (juce::Graphics& g)
{
    if (! stripImage.isValid() || numFrames == 0)
        return;

    const int frame = frameIndexFor (level.load(), numFrames);
    // Integer division, so rows beyond the last whole frame are never shown.
    const int frameHeight = stripImage.getHeight() / (int) numFrames;
    if (frameHeight <= 0)
        return;

    g.setOpacity (opacity);
    g.drawImage (stripImage,
                 0, 0, getWidth(), getHeight(),
                 0, frame * frameHeight, stripImage.getWidth(), frameHeight,
                 false);
}

void FilmStripComponent::timerCallback()
{
    repaint();
}
