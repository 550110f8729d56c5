// Feeds arbitrary bytes to the host's audio-file reading, as WAV and as
// AIFF, and reads every sample of whatever it accepts. Refusals (HostError)
// are expected; crashes, memory faults, undefined behaviour and hangs are
// findings.

#include "tools/host/AudioFileReader.h"
#include "tools/host/HostError.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static juce::WavAudioFormat wav;
    static juce::AiffAudioFormat aiff;
    constexpr int blockSize = 512;

    for (juce::AudioFormat* format : { (juce::AudioFormat*) &wav, (juce::AudioFormat*) &aiff })
    {
        try
        {
            auto reader = AudioFileReader::open (*format, std::make_unique<juce::MemoryInputStream> (data, size, false),
                                                 "input");
            if (reader == nullptr)
                continue;

            juce::AudioBuffer<float> buffer (reader->getNumChannels(), blockSize);
            for (int64_t position = 0; position < reader->getLength(); position += blockSize)
                reader->read (buffer, position, (int) std::min<int64_t> (blockSize, reader->getLength() - position));
        }
        catch (const HostError&)
        {
        }
    }
    return 0;
}
