#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstddef>

// A level display: shows one frame of a vertical film strip, chosen from a
// level that the audio thread publishes, and repaints itself from its timer.
// The owner assigns `stripImage` and `numFrames`, starts the timer and shows
// the component.
class FilmStripComponent : public juce::Component,
                           public juce::Timer
{
public:
    explicit FilmStripComponent (std::atomic<float>& levelToShow);
    ~FilmStripComponent() override = default;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    // The frame that `levelValue` shows in a strip of `frameCount` frames:
    // the level times the frame count, truncated, from 0 (also for a level
    // below 0 or not a number) up to the last frame (for 1.0 and above).
    static int frameIndexFor (float levelValue, std::size_t frameCount) noexcept;

    std::atomic<float>& level;
    juce::Image stripImage;
    std::size_t numFrames = 1;
    float opacity = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmStripComponent)
};
