#pragma once

#include "tools/democlip/PluckedString.h"
#include "tools/democlip/SeededRandom.h"

#include <cstdint>
#include <vector>

// Writes a short guitar part from a seed: a four-chord progression in open
// voicings, each bar a down-strum, a few picked notes and an up-strum, with
// the timing and touch varied a little as a player would.
class ClipComposer
{
public:
    struct Note
    {
        int64_t startSample;
        PluckedString::Pluck pluck;
        float pan; // -1 left to 1 right
        uint32_t noiseSeed;
    };

    ClipComposer (double sampleRate, uint32_t seed);

    // The notes of a clip `lengthSamples` long, in start order; the last
    // chord is struck early enough to ring out before the end.
    std::vector<Note> compose (int64_t lengthSamples);

private:
    void strum (std::vector<Note>& notes, const std::vector<int>& chord, double time, bool down,
                double holdSeconds, float velocity);
    void pick (std::vector<Note>& notes, int midiNote, double time, double holdSeconds, float velocity);

    double sampleRate;
    SeededRandom random;
};
