#include "tools/host/AudioFileReader.h"

#include "tools/host/HostError.h"

#include <cmath>
#include <cstring>

// The reader's input, which notes where the reader last moved to and whether
// a read delivered fewer bytes than asked for. The framework's readers pad
// a short read with silence and report success; this is how the host finds
// out.
//
// While the header is parsed it also cuts short a header that goes on past
// the end of the file: the framework's parsers loop over counts taken from
// the file (65535 cue points in a 300-byte file take a second), reading
// nothing at the end. A real header meets the end a few times at most.
class AudioFileReader::CheckedStream : public juce::InputStream
{
public:
    explicit CheckedStream (std::unique_ptr<juce::InputStream> source) : input (std::move (source)) {}

    struct HeaderRunsPastTheEnd {};

    void startWatching() noexcept
    {
        shortRead = false;
        lastMove = -1;
    }

    void headerParsed() noexcept { parsingHeader = false; }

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
        const auto got = input->read (destination, size);
        if (got < size)
        {
            shortRead = true;
            if (parsingHeader && ++readsPastTheEnd > largestReadsPastTheEnd)
                throw HeaderRunsPastTheEnd {};
        }
        return got;
    }

private:
    static constexpr int largestReadsPastTheEnd = 64;

    std::unique_ptr<juce::InputStream> input;
    bool parsingHeader = true, shortRead = false;
    int readsPastTheEnd = 0;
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

// Walks the file's chunks and refuses one that claims more bytes than the
// file holds: the framework's readers allocate what a chunk claims before
// reading it, gigabytes for a file of 200 bytes. The sample chunk itself is
// checked later, against the length the reader reports.
void checkChunkSizes (juce::InputStream& stream, const std::string& name)
{
    char header[12] {};
    if (stream.read (header, 12) != 12)
        return;

    const auto littleEndian = hasTag (header, "RIFF") || hasTag (header, "RF64");
    if (! littleEndian && ! hasTag (header, "FORM"))
        return; // not a WAV or AIFF file at all; the readers say so

    const auto total = stream.getTotalLength();
    for (juce::int64 offset = 12; offset + 8 <= total;)
    {
        char chunk[8] {};
        if (! stream.setPosition (offset) || stream.read (chunk, 8) != 8)
            return;
        const auto size = (juce::int64) (littleEndian ? juce::ByteOrder::littleEndianInt (chunk + 4)
                                                      : juce::ByteOrder::bigEndianInt (chunk + 4));
        const auto holdsSamples = hasTag (chunk, "data") || hasTag (chunk, "SSND");
        if (! holdsSamples && size > total - offset - 8)
            throw HostError::failure ("cannot read " + name + ": its header runs past the end of the file");

        offset += 8 + size + (size & 1);
    }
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
    checkChunkSizes (*source, name);
    source->setPosition (0);

    auto checked = std::make_unique<CheckedStream> (std::move (source));
    auto& stream = *checked;

    std::unique_ptr<juce::AudioFormatReader> reader;
    try
    {
        reader.reset (format.createReaderFor (checked.get(), false));
    }
    catch (const CheckedStream::HeaderRunsPastTheEnd&)
    {
        checked.release(); // deleted with the half-built reader
        throw HostError::failure ("cannot read " + name + ": its header runs past the end of the file");
    }

    if (reader == nullptr)
        return nullptr;
    checked.release(); // the reader owns it now
    stream.headerParsed();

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
