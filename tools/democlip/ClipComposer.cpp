/*
 * Turns a seed into the notes of a clip: compose picks a progression and fills two-second bars
 * with a down-strum, four picked notes and an up-strum, ending on one long down-strum. strum
 * splits a chord into staggered per-string picks, and pick builds each Note. All draws share one
 * SeededRandom, so reordering the calls changes every clip.
 */
#include "tools/democlip/ClipComposer.h"

#include <algorithm>
#include <cmath>

namespace
{
using Chord = std::vector<int>; // MIDI notes, lowest string first

// Open-position guitar voicings.
const Chord eMinor { 40, 47, 52, 55, 59, 64 };
const Chord cMajor { 48, 52, 55, 60, 64 };
const Chord gMajor { 43, 47, 50, 55, 59, 67 };
const Chord dMajor { 50, 57, 62, 66 };
const Chord aMinor { 45, 52, 57, 60, 64 };
const Chord aMajor { 45, 52, 57, 61, 64 };
const Chord eMajor { 40, 47, 52, 56, 59, 64 };

const std::vector<std::vector<const Chord*>> progressions {
    { &eMinor, &cMajor, &gMajor, &dMajor },
    { &aMinor, &cMajor, &gMajor, &eMajor },
    { &gMajor, &dMajor, &eMinor, &cMajor },
    { &aMajor, &eMajor, &dMajor, &aMajor },
};

constexpr double secondsPerBeat = 0.5; // 120 beats per minute
constexpr int beatsPerBar = 4;
constexpr double strumSpread = 0.012; // seconds between neighbouring strings
constexpr double ringOut = 1.5;       // seconds kept free at the end

double frequencyOf (int midiNote)
{
    // Equal temperament from A4: note 69 gives 440 Hz, note 40 gives 440 × 2^(-29/12), about 82.4
    // Hz.
    return 440.0 * std::pow (2.0, (midiNote - 69) / 12.0);
}
} // namespace

ClipComposer::ClipComposer (double sampleRateToUse, uint32_t seed)
    : sampleRate (sampleRateToUse), random (seed)
{
}

std::vector<ClipComposer::Note> ClipComposer::compose (int64_t lengthSamples)
{
    std::vector<Note> notes;
    const auto& progression = progressions[random.nextIndex ((uint32_t) progressions.size())];
    // For 6 s at 48 kHz, 288000 samples give 6 − 1.5 = 4.5 s, so bars start at 0, 2 and 4 s; a
    // clip under 1.5 s clamps to 0 and gets a single bar.
    const auto lastStrike = std::max (0.0, (double) lengthSamples / sampleRate - ringOut);
    const auto barSeconds = secondsPerBeat * beatsPerBar;

    for (int bar = 0; bar * barSeconds <= lastStrike; ++bar)
    {
        const auto& chord = *progression[(size_t) bar % progression.size()];
        const auto barStart = bar * barSeconds;
        // In the 4.5 s case bar 2 is last, because 6 s > 4.5 s, and it is held 3.5 s instead of 2.
        const auto isLastBar = (bar + 1) * barSeconds > lastStrike;

        strum (notes, chord, barStart, true, isLastBar ? ringOut + barSeconds : barSeconds,
               random.nextBetween (0.75f, 0.95f));
        if (isLastBar)
            break;

        // Picked notes on the off-beats of beats two and three, from the
        // chord's upper strings.
        for (int eighth = 2; eighth < 6; ++eighth)
        {
            // nextIndex (3) gives 0 to 2, so only the top three strings; for dMajor's four strings
            // the index is 3, 2 or 1.
            const auto string = chord.size() - 1 - random.nextIndex (std::min<uint32_t> (3, (uint32_t) chord.size()));
            pick (notes, chord[string], barStart + eighth * secondsPerBeat * 0.5, secondsPerBeat,
                  random.nextBetween (0.5f, 0.8f));
        }

        // Keeps the last four notes, so cMajor's five become 52, 55, 60, 64.
        const Chord upper (chord.end() - std::min<std::ptrdiff_t> (4, (std::ptrdiff_t) chord.size()), chord.end());
        strum (notes, upper, barStart + 3.0 * secondsPerBeat, false, secondsPerBeat, random.nextBetween (0.45f, 0.65f));
    }

    // Up-strums add their notes high string first, and start jitter shuffles near neighbours, so
    // notes are sorted by start here.
    std::sort (notes.begin(), notes.end(), [] (const Note& a, const Note& b) { return a.startSample < b.startSample; });
    return notes;
}

void ClipComposer::strum (std::vector<Note>& notes, const Chord& chord, double time, bool down,
                          double holdSeconds, float velocity)
{
    for (size_t i = 0; i < chord.size(); ++i)
    {
        // A down-strum reaches the low string first, an up-strum the high one.
        const auto order = down ? i : chord.size() - 1 - i;
        const auto onset = time + (double) order * strumSpread * random.nextBetween (0.8f, 1.2f);
        // The hold shrinks by the same step the onset is delayed, so the strings of one strum are
        // damped at about the same moment.
        pick (notes, chord[i], onset, holdSeconds - (double) order * strumSpread, velocity * random.nextBetween (0.9f, 1.0f));
    }
}

void ClipComposer::pick (std::vector<Note>& notes, int midiNote, double time, double holdSeconds, float velocity)
{
    Note note;
    // Up to 6 ms of jitter, 288 samples at 48 kHz, rounded to the nearest sample.
    note.startSample = (int64_t) std::llround ((time + random.nextBetween (0.0f, 0.006f)) * sampleRate);
    note.pluck.frequency = frequencyOf (midiNote);
    note.pluck.velocity = velocity;
    note.pluck.pluckPosition = random.nextBetween (0.12f, 0.25f);
    // Low strings ring longer than high ones.
    note.pluck.ringSeconds = 4.5 - 2.5 * (midiNote - 40) / 30.0;
    note.pluck.holdSeconds = holdSeconds;
    // The low strings sit a little left and the high ones a little right.
    note.pan = std::clamp ((float) (midiNote - 55) / 30.0f, -0.6f, 0.6f);
    note.noiseSeed = random.nextSeed();
    notes.push_back (note);
}
