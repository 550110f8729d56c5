// The demo clip rendered by zentrile-host at each Boost position: five
// distinct voices, none of them the dry clip.

#include "tests/tools/AudioFileSummary.h"
#include "tests/tools/CommandRunner.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
// Mean square over every sample of every channel, in dB; the 1e-30 keeps a silent buffer at about
// -300 dB instead of taking the log of zero.
float rmsDb (const juce::AudioBuffer<float>& audio)
{
    double sum = 0.0;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            sum += juce::square ((double) audio.getSample (channel, i));
    return (float) (10.0 * std::log10 (sum / (audio.getNumChannels() * (double) audio.getNumSamples()) + 1e-30));
}

// Level of a − gain·b relative to a, with the gain that best matches b to a:
// how far apart the two sound once a plain level difference is taken out.
float differenceDb (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    double ab = 0.0, bb = 0.0;
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            ab += (double) a.getSample (channel, i) * b.getSample (channel, i);
            bb += juce::square ((double) b.getSample (channel, i));
        }
    // Least-squares gain ab/bb. For a equal to 2·b, ab is 2·bb and the gain is 2, so the
    // difference is silence and the result is about -300 dB minus a's level. A silent b gives gain
    // 0 and a result of 0 dB.
    const float gain = bb > 0.0 ? (float) (ab / bb) : 0.0f;

    juce::AudioBuffer<float> difference;
    difference.makeCopyOf (a);
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        difference.addFrom (channel, 0, b, channel, 0, b.getNumSamples(), -gain);
    return rmsDb (difference) - rmsDb (a);
}

TEST (BoostPositionsRender, EachPositionIsItsOwnVoice)
{
    ScratchFolder folder;
    // The clip and every render share one scratch folder, which is removed when the test ends.
    const auto made = runCommand ({ ZENTRILE_DEMO_CLIP_PATH, folder.path ("clip.wav"), "--seconds", "3" });
    ASSERT_EQ (made.exitCode, 0) << made.err;
    const auto dry = AudioFileSummary::of (folder.file ("clip.wav"));

    std::array<AudioFileSummary, 5> rendered;
    for (int boost = 0; boost < 5; ++boost)
    {
        const auto name = "boost" + juce::String (boost) + ".wav";
        const auto result = runCommand ({ ZENTRILE_HOST_PATH, "render", folder.path ("clip.wav"), folder.path (name),
                                          "--set", "boostKnob=" + std::to_string (boost) });
        ASSERT_EQ (result.exitCode, 0) << result.err;
        rendered[(size_t) boost] = AudioFileSummary::of (folder.file (name));
        ASSERT_TRUE (rendered[(size_t) boost].readable);
    }

    std::cout << "dry clip: " << rmsDb (dry.audio) << " dBFS RMS, peak " << juce::Decibels::gainToDecibels (dry.peak) << " dBFS\n";
    for (int boost = 0; boost < 5; ++boost)
    {
        const auto& audio = rendered[(size_t) boost].audio;
        std::cout << "boost " << boost << ": " << rmsDb (audio) << " dBFS RMS, peak "
                  << juce::Decibels::gainToDecibels (rendered[(size_t) boost].peak) << " dBFS, differs from the dry clip by "
                  << differenceDb (audio, dry.audio) << " dB\n";

        // Above -40 dBFS RMS, so no position renders silence or near silence.
        EXPECT_GT (rmsDb (audio), -40.0f) << boost;
        // More than -20 dB means that at least a tenth of the render's amplitude is left once the
        // best-matched dry clip is taken out; a position that only changes the level fails here.
        EXPECT_GT (differenceDb (audio, dry.audio), -20.0f) << "boost " << boost << " sounds like the dry clip";
        // Each position is compared with every earlier one, so each of the ten pairs is checked
        // once.
        for (int other = 0; other < boost; ++other)
            EXPECT_GT (differenceDb (audio, rendered[(size_t) other].audio), -20.0f)
                << "boost " << boost << " sounds like boost " << other;
    }
}
} // namespace
