#include "tools/host/AudioFiles.h"

#include "tools/host/HostError.h"

namespace
{
std::string pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

constexpr int floatBitDepth = 32;
constexpr int integerBitDepth = 24;
} // namespace

AudioFiles::AudioFiles()
{
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
}

std::unique_ptr<juce::AudioFormatReader> AudioFiles::openForReading (const juce::File& file)
{
    if (file.isDirectory())
        throw HostError::failure ("input is a folder, not an audio file: " + pathOf (file));
    if (! file.existsAsFile())
        throw HostError::failure ("input file not found: " + pathOf (file));
    if (! file.hasReadAccess())
        throw HostError::failure ("input file is not readable: " + pathOf (file));

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
    {
        if (formats.findFormatForFileExtension (file.getFileExtension()) == nullptr)
            throw HostError::failure ("unsupported input format: " + pathOf (file) + " (WAV or AIFF expected)");
        throw HostError::failure ("cannot read " + pathOf (file) + ": not a valid WAV or AIFF file");
    }

    if (reader->numChannels != 1 && reader->numChannels != 2)
        throw HostError::failure ("unsupported channel count in " + pathOf (file) + ": "
                                  + std::to_string (reader->numChannels) + " (mono or stereo expected)");

    if (! (reader->sampleRate > 0.0))
        throw HostError::failure ("cannot read " + pathOf (file) + ": no sample rate");

    return reader;
}

juce::AudioFormat& AudioFiles::formatForWriting (const juce::File& file, bool floatSamples)
{
    auto* format = formats.findFormatForFileExtension (file.getFileExtension());
    if (format == nullptr)
        throw HostError::usage ("unsupported output format: " + pathOf (file) + " (use .wav, .aif or .aiff)");

    const auto bits = floatSamples ? floatBitDepth : integerBitDepth;
    if (! format->getPossibleBitDepths().contains (bits))
        throw HostError::usage ("float samples need a .wav output, not " + pathOf (file));

    return *format;
}

AudioFileWriter::AudioFileWriter (juce::AudioFormat& format, const juce::File& targetFile,
                                  double sampleRate, int numChannels, bool floatSamples)
    : target (targetFile),
      temporary (targetFile)
{
    if (! target.getParentDirectory().isDirectory())
        throw HostError::failure ("output folder does not exist: " + pathOf (target.getParentDirectory()));

    auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());
    if (! stream->openedOk())
        throw HostError::failure ("cannot write beside " + pathOf (target) + ": "
                                  + stream->getStatus().getErrorMessage().toStdString());

    const auto bits = floatSamples ? floatBitDepth : integerBitDepth;
    writer.reset (format.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, bits, {}, 0));
    if (writer == nullptr)
        throw HostError::failure ("cannot write " + pathOf (target) + " at " + std::to_string ((int) sampleRate)
                                  + " Hz in this format");

    stream.release(); // the writer owns it now
}

void AudioFileWriter::write (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    if (! writer->writeFromAudioSampleBuffer (buffer, 0, numSamples))
        throw HostError::failure ("cannot write " + pathOf (target) + " (disk full?)");
}

void AudioFileWriter::commit()
{
    writer.reset(); // finishes the header and closes the file

    if (! temporary.overwriteTargetFileWithTemporary())
        throw HostError::failure ("cannot move the finished file onto " + pathOf (target));
}
