#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// Plain PCM WAV and AIFF files built byte by byte, so that a test can make
// the header claim anything it likes: any rate, channel count or sample size,
// and more (or fewer) samples than follow it.
namespace AudioFileBytes
{
using Bytes = std::vector<unsigned char>;

struct Header
{
    int channels = 1;
    double sampleRate = 48000.0;
    int bitsPerSample = 16;
    uint32_t claimedFrames = 16; // what the header says
    uint32_t presentFrames = 16; // how many frames of samples follow it
};

inline void addText (Bytes& bytes, const char* text)
{
    bytes.insert (bytes.end(), text, text + 4);
}

inline void addLittle (Bytes& bytes, uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back ((unsigned char) (value >> (8 * i)));
}

inline void addBig (Bytes& bytes, uint64_t value, int size)
{
    for (int i = size; --i >= 0;)
        bytes.push_back ((unsigned char) (value >> (8 * i)));
}

// A quiet ramp, so that the samples are not all zero.
inline void addSamples (Bytes& bytes, const Header& header)
{
    const auto count = (size_t) header.presentFrames * (size_t) header.channels * (size_t) (header.bitsPerSample / 8);
    for (size_t i = 0; i < count; ++i)
        bytes.push_back ((unsigned char) (i % 7));
}

inline Bytes wav (const Header& header)
{
    const auto frameBytes = (uint32_t) (header.channels * header.bitsPerSample / 8);
    const auto claimedData = header.claimedFrames * frameBytes;

    Bytes bytes;
    addText (bytes, "RIFF");
    addLittle (bytes, 36u + claimedData, 4);
    addText (bytes, "WAVE");
    addText (bytes, "fmt ");
    addLittle (bytes, 16, 4);
    addLittle (bytes, 1, 2); // integer PCM
    addLittle (bytes, (uint64_t) header.channels, 2);
    addLittle (bytes, (uint64_t) header.sampleRate, 4);
    addLittle (bytes, (uint64_t) header.sampleRate * frameBytes, 4);
    addLittle (bytes, frameBytes, 2);
    addLittle (bytes, (uint64_t) header.bitsPerSample, 2);
    addText (bytes, "data");
    addLittle (bytes, claimedData, 4);
    addSamples (bytes, header);
    return bytes;
}

// The 80-bit extended-precision number of an AIFF's sample rate.
inline void addExtended (Bytes& bytes, double value)
{
    if (value <= 0.0)
    {
        bytes.insert (bytes.end(), 10, 0);
        return;
    }

    int exponent = 0;
    const auto fraction = std::frexp (value, &exponent); // value = fraction * 2^exponent, fraction in [0.5, 1)
    addBig (bytes, (uint64_t) (16383 + exponent - 1), 2);
    addBig (bytes, (uint64_t) std::ldexp (fraction, 64), 8);
}

inline Bytes aiff (const Header& header, bool withSoundChunk = true)
{
    const auto frameBytes = (uint32_t) (header.channels * header.bitsPerSample / 8);
    const auto presentData = header.presentFrames * frameBytes;

    Bytes chunks;
    addText (chunks, "COMM");
    addBig (chunks, 18, 4);
    addBig (chunks, (uint64_t) (uint16_t) header.channels, 2);
    addBig (chunks, header.claimedFrames, 4);
    addBig (chunks, (uint64_t) (uint16_t) header.bitsPerSample, 2);
    addExtended (chunks, header.sampleRate);
    if (withSoundChunk)
    {
        addText (chunks, "SSND");
        addBig (chunks, 8u + presentData, 4);
        addBig (chunks, 0, 8); // offset and block size
        addSamples (chunks, header);
    }

    Bytes bytes;
    addText (bytes, "FORM");
    addBig (bytes, 4u + chunks.size(), 4);
    addText (bytes, "AIFF");
    bytes.insert (bytes.end(), chunks.begin(), chunks.end());
    return bytes;
}
} // namespace AudioFileBytes
