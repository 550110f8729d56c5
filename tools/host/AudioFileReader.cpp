#include "tools/host/AudioFileReader.h"

#include "tools/host/HostError.h"

#include <cmath>
#include <cstring>
#include <vector>

// The reader's input, which notes where the reader last moved to and whether
// a read delivered fewer bytes than asked for. The framework's readers pad
// a short read with silence and report success; this is how the host finds
// out.
//
// It also hides the file's metadata chunks from the reader, which then skips
// them unread: the host copies no metadata, and the framework's metadata
// parsers trust the file's counts and sizes (gigabytes allocated for a
// 200-byte file, a second spent on 65535 cue points that are not there,
// reads past the end of a category chunk).
class AudioFileReader::CheckedStream : public juce::InputStream
{
public:
    CheckedStream (std::unique_ptr<juce::InputStream> source, std::vector<juce::int64> hiddenChunks)
        : input (std::move (source)), hidden (std::move (hiddenChunks))
    {
    }

    void startWatching() noexcept
    {
        shortRead = false;
        lastMove = -1;
    }

    bool cameUpShort() const noexcept { return shortRead; }
    juce::int64 getLastMove() const noexcept { return lastMove; }

    juce::int64 getTotalLength() override { return input->getTotalLength(); }
    bool isExhausted() override { return input->isExhausted(); }
    juce::int64 getPosition() override { return input->getPosition(); }

    bool setPosition (juce::int64 position) override
    {
        lastMove = position;
        return input->setPosition (position);
    }

    int read (void* destination, int size) override
    {
        const auto start = input->getPosition();
        const auto got = input->read (destination, size);
        if (got < size)
            shortRead = true;

        // A hidden chunk's type reads as "JUNK", a chunk that means "skip me".
        auto* bytes = static_cast<char*> (destination);
        for (const auto chunk : hidden)
            for (juce::int64 i = 0; i < 4; ++i)
                if (chunk + i >= start && chunk + i < start + got)
                    bytes[chunk + i - start] = "JUNK"[i];

        return got;
    }

private:
    std::unique_ptr<juce::InputStream> input;
    std::vector<juce::int64> hidden;
    bool shortRead = false;
    juce::int64 lastMove = -1;
};

namespace
{
// No WAV or AIFF file has its samples closer to its start than this: the
// outer chunk header, the format chunk and the data chunk's header.
constexpr juce::int64 smallestHeaderSize = 36;

bool hasTag (const char* bytes, const char* tag)
{
    return std::memcmp (bytes, tag, 4) == 0;
}

bool isAudioChunk (const char* type)
{
    for (const auto* audio : { "fmt ", "data", "ds64", "COMM", "SSND", "FVER" })
        if (hasTag (type, audio))
            return true;
    return false;
}

// Where the chunks start that the readers would parse for metadata only,
// found by walking the chunks the way the readers do. Empty WAV chunks are
// left alone: the WAV reader stops at an empty chunk it does not know.
std::vector<juce::int64> findMetadataChunks (juce::InputStream& stream)
{
    char header[12] {};
    if (stream.read (header, 12) != 12)
        return {};

    const auto rf64 = hasTag (header, "RF64");
    const auto wav = rf64 || hasTag (header, "RIFF");
    if (! wav && ! hasTag (header, "FORM"))
        return {};

    std::vector<juce::int64> found;
    const auto total = stream.getTotalLength();
    juce::int64 rf64DataSize = 0;

    for (juce::int64 offset = 12; offset + 8 <= total;)
    {
        char chunk[8] {};
        if (! stream.setPosition (offset) || stream.read (chunk, 8) != 8)
            break;

        auto size = (juce::int64) (wav ? juce::ByteOrder::littleEndianInt (chunk + 4)
                                       : juce::ByteOrder::bigEndianInt (chunk + 4));

        // An RF64 file's first chunk holds the real size of its samples.
        if (rf64 && offset == 12 && hasTag (chunk, "ds64") && size >= 28)
        {
            char sizes[16] {};
            if (stream.read (sizes, 16) == 16)
                rf64DataSize = (juce::int64) juce::ByteOrder::littleEndianInt64 (sizes + 8);
        }
        if (rf64 && hasTag (chunk, "data") && rf64DataSize > 0)
            size = rf64DataSize;

        if (! isAudioChunk (chunk) && (size > 0 || ! wav))
            found.push_back (offset);
        if (size > total - offset - 8)
            break; // the rest of the file lies inside this chunk

        // Chunks start on even offsets: a WAV pads each odd length, an AIFF
        // each odd end.
        offset += 8 + size;
        offset += wav ? (size & 1) : (offset & 1);
    }

    return found;
}

std::string rateText (double rate)
{
    if (std::isfinite (rate) && rate == std::floor (rate) && std::abs (rate) < 1.0e15)
        return std::to_string ((long long) rate);
    return juce::String (rate).toStdString();
}
} // namespace

std::unique_ptr<AudioFileReader> AudioFileReader::open (juce::AudioFormat& format, std::unique_ptr<juce::InputStream> source,
                                                        const std::string& name)
{
    auto hidden = findMetadataChunks (*source);
    source->setPosition (0);

    auto checked = std::make_unique<CheckedStream> (std::move (source), std::move (hidden));
    auto& stream = *checked;

    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (checked.get(), false));
    if (reader == nullptr)
        return nullptr;
    checked.release(); // the reader owns it now

    std::unique_ptr<AudioFileReader> opened (new AudioFileReader (std::move (reader), stream, name));
    opened->validate (format);
    return opened;
}

AudioFileReader::AudioFileReader (std::unique_ptr<juce::AudioFormatReader> readerToUse, CheckedStream& streamToUse,
                                  const std::string& nameToUse)
    : reader (std::move (readerToUse)),
      stream (streamToUse),
      name (nameToUse)
{
}

void AudioFileReader::validate (juce::AudioFormat& format)
{
    const auto bits = (int) reader->bitsPerSample;
    if (! format.getPossibleBitDepths().contains (bits))
        throw HostError::failure ("unsupported sample format in " + name + ": " + std::to_string (bits)
                                  + " bits per sample (8, 16, 24 or 32 expected)");

    const auto rate = reader->sampleRate;
    if (! std::isfinite (rate) || rate < lowestSampleRate || rate > highestSampleRate)
        throw HostError::failure ("unsupported sample rate in " + name + ": " + rateText (rate)
                                  + " Hz (8000 to 768000 Hz supported)");

    const auto channels = (int) reader->numChannels;
    if (channels != 1 && channels != 2)
        throw HostError::failure ("unsupported channel count in " + name + ": " + std::to_string (channels)
                                  + " (mono or stereo expected)");

    const auto length = reader->lengthInSamples;
    if (length < 0)
        throw HostError::failure ("cannot read " + name + ": its header claims a negative length");
    if (length == 0)
        return;

    // The cheap bound first, so that a header claiming gigabytes is refused
    // before anything is read or written.
    const auto frameBytes = (juce::int64) (channels * bits / 8);
    if (length > stream.getTotalLength() / frameBytes)
        endedEarly();

    // The first and the last sample must both be there. Where the reader
    // moves to for the first one is where the samples start: a reader that
    // found no sample data at all points into the header.
    juce::AudioBuffer<float> probe (channels, 1);
    stream.startWatching();
    reader->read (&probe, 0, 1, 0, true, true);
    if (stream.getLastMove() < smallestHeaderSize)
        throw HostError::failure ("cannot read " + name + ": no sample data in the file");
    if (stream.cameUpShort())
        endedEarly();

    read (probe, length - 1, 1);
}

void AudioFileReader::read (juce::AudioBuffer<float>& buffer, int64_t position, int count)
{
    stream.startWatching();
    if (! reader->read (&buffer, 0, count, position, true, true) || stream.cameUpShort()
        || position + count > reader->lengthInSamples)
        endedEarly();
}

void AudioFileReader::endedEarly() const
{
    throw HostError::failure ("the input file ended early: " + name + " holds fewer samples than its header claims ("
                              + std::to_string (reader->lengthInSamples) + ")");
}
