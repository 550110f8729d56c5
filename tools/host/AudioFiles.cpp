/*
 * Opens audio inputs and creates audio outputs through a JUCE format manager holding WAV and AIFF.
 * Reading checks the path and extension first, then offers a fresh stream to each registered
 * format that claims the file until one accepts it. Writing goes into a ReplacementFile through a
 * small stream adaptor, so callers must call write, then finishWriting, then replaceTarget, in
 * that order. Every refusal becomes a HostError.
 */
#include "tools/host/AudioFiles.h"

#include "tools/host/HostError.h"

namespace
{
std::string pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

// Bit depths asked of the format writer: 32 selects float samples, 24 integer samples.
constexpr int floatBitDepth = 32;
constexpr int integerBitDepth = 24;

// Hands every write to the file; the file, not the stream, owns the
// descriptor and the error state, so deleting the stream leaves it open.
class ReplacementFileStream : public juce::OutputStream
{
public:
    explicit ReplacementFileStream (ReplacementFile& fileToUse) : file (fileToUse) {}

    void flush() override {}
    bool setPosition (juce::int64 newPosition) override { return file.setPosition (newPosition); }
    juce::int64 getPosition() override { return file.getPosition(); }
    bool write (const void* data, size_t size) override { return file.write (data, size); }

private:
    ReplacementFile& file;
};
} // namespace

// Uses the file's own error text when it has one, otherwise a generic message naming the target
// path.
void throwUnless (bool succeeded, const ReplacementFile& file)
{
    if (! succeeded)
        throw HostError::failure (file.getError().empty() ? "cannot write " + file.getTargetPath() + ": the write was refused"
                                                          : file.getError());
}

AudioFiles::AudioFiles()
{
    // WAV is registered as the default format, and the order of registration is the order
    // openForReading tries the formats in.
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
}

std::unique_ptr<AudioFileReader> AudioFiles::openForReading (const juce::File& file)
{
    if (file.isDirectory())
        throw HostError::failure ("input is a folder, not an audio file: " + pathOf (file));
    if (! file.existsAsFile())
        throw HostError::failure ("input file not found: " + pathOf (file));
    if (! file.hasReadAccess())
        throw HostError::failure ("input file is not readable: " + pathOf (file));

    // Unknown extensions are refused up front, so such a file gets this message rather than the
    // generic invalid-file one.
    if (formats.findFormatForFileExtension (file.getFileExtension()) == nullptr)
        throw HostError::failure ("unsupported input format: " + pathOf (file) + " (WAV or AIFF expected)");

    for (int index = 0; index < formats.getNumKnownFormats(); ++index)
    {
        auto* format = formats.getKnownFormat (index);
        if (! format->canHandleFile (file))
            continue;

        // A new stream is opened for each candidate format, because AudioFileReader::open takes
        // ownership of the one it is given.
        auto stream = file.createInputStream();
        if (stream == nullptr)
            throw HostError::failure ("input file is not readable: " + pathOf (file));

        // A null result means the stream was not this format, so the loop tries the next one; a
        // file that is this format but cannot be rendered throws instead.
        if (auto reader = AudioFileReader::open (*format, std::move (stream), pathOf (file)))
            return reader;
    }

    throw HostError::failure ("cannot read " + pathOf (file) + ": not a valid WAV or AIFF file");
}

juce::AudioFormat& AudioFiles::formatForWriting (const juce::File& file, bool floatSamples)
{
    auto* format = formats.findFormatForFileExtension (file.getFileExtension());
    if (format == nullptr)
        throw HostError::usage ("unsupported output format: " + pathOf (file) + " (use .wav, .aif or .aiff)");

    const auto bits = floatSamples ? floatBitDepth : integerBitDepth;
    // The format's own list of bit depths decides: when it lacks 32, float output is refused as a
    // usage error.
    if (! format->getPossibleBitDepths().contains (bits))
        throw HostError::usage ("float samples need a .wav output, not " + pathOf (file));

    return *format;
}

AudioFileWriter::AudioFileWriter (juce::AudioFormat& format, const juce::File& target,
                                  double sampleRate, int numChannels, bool floatSamples)
    : file (pathOf (target))
{
    throwUnless (file.isOpen(), file);

    auto stream = std::make_unique<ReplacementFileStream> (file);
    const auto bits = floatSamples ? floatBitDepth : integerBitDepth;
    // The stream is only lent to the writer here; if no writer is created, `stream` still owns the
    // adaptor and deletes it when the constructor throws.
    writer.reset (format.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, bits, {}, 0));
    if (writer == nullptr)
        throw HostError::failure ("cannot write " + pathOf (target) + " at " + std::to_string ((int) sampleRate)
                                  + " Hz in this format");

    stream.release(); // the writer owns it now
}

void AudioFileWriter::write (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    throwUnless (writer->writeFromAudioSampleBuffer (buffer, 0, numSamples), file);
}

void AudioFileWriter::finishWriting()
{
    // The writer must be deleted first, because that writes the final header through the adaptor
    // into the file, which ReplacementFile::finishWriting then completes.
    writer.reset(); // completes the header
    throwUnless (file.finishWriting(), file);
}

void AudioFileWriter::replaceTarget()
{
    throwUnless (file.replaceTarget(), file);
}
