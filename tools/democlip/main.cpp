// zentrile-demo-clip: writes a few seconds of plucked-string guitar, the same
// for the same seed, as a 48 kHz WAV file to run through the plug-in.

#include "platform/ReplacementFile.h"
#include "tools/democlip/ClipComposer.h"
#include "tools/democlip/ClipRenderer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>
#include <stdexcept>

namespace
{
// The composer, the renderer and the WAV header all use this rate, so note start samples index the
// buffer directly.
constexpr double clipSampleRate = 48000.0;
// −6 dB is a gain of about 0.501, the renderer's target for the clip's largest sample.
constexpr float clipPeakDecibels = -6.0f;
constexpr int clipBitDepth = 24;

constexpr const char* usage =
    "Usage: zentrile-demo-clip OUT.wav [--seconds S] [--seed N] [--mono]\n"
    "  Writes S seconds (default 6, 1 to 120) of plucked-string notes and chords,\n"
    "  48 kHz, 24-bit, stereo unless --mono, peaking at -6 dBFS. The same seed\n"
    "  (default 1) always gives the same clip.\n";

// Kept apart from other errors so main can answer bad arguments with exit code 2 and a pointer to
// --help.
struct UsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

struct Options
{
    juce::File output;
    double seconds = 6.0;
    // parse accepts 0 to 999999999, which fits in 32 bits.
    uint32_t seed = 1;
    int channels = 2;
};

// Reads the value either after the first '=' in the same argument or from the next argument. In
// the second case it moves index onto that value, so the caller's loop skips it: '--seed 7' and
// '--seed=7' both give '7'.
juce::String valueAfter (const juce::StringArray& args, int& index)
{
    const auto& option = args[index];
    if (option.contains ("="))
        return option.fromFirstOccurrenceOf ("=", false, false);
    if (index + 1 >= args.size())
        throw UsageError ("option " + option.toStdString() + " needs a value");
    return args[++index];
}

Options parse (const juce::StringArray& args)
{
    Options options;
    for (int index = 0; index < args.size(); ++index)
    {
        const auto& arg = args[index];
        // Matching on the text before '=' sends '--seconds=3' and '--seconds 3' to the same
        // branch. --mono is compared whole.
        const auto name = arg.upToFirstOccurrenceOf ("=", false, false);

        if (name == "--seconds")
        {
            const auto text = valueAfter (args, index);
            options.seconds = text.getDoubleValue();
            // The character check turns away signs, exponents and other text that getDoubleValue
            // would read only in part: '1.5' passes, '-2' and '1e2' do not.
            if (! text.containsOnly ("0123456789.") || options.seconds < 1.0 || options.seconds > 120.0)
                throw UsageError ("--seconds must be a number from 1 to 120, got '" + text.toStdString() + "'");
        }
        else if (name == "--seed")
        {
            const auto text = valueAfter (args, index);
            // Nine digits at most keep the value below 2^32, so the cast cannot wrap; '007' is
            // accepted and gives 7.
            if (text.isEmpty() || text.length() > 9 || ! text.containsOnly ("0123456789"))
                throw UsageError ("--seed must be a whole number from 0 to 999999999, got '" + text.toStdString() + "'");
            options.seed = (uint32_t) text.getLargeIntValue();
        }
        else if (arg == "--mono")
            options.channels = 1;
        else if (arg.startsWith ("-"))
            throw UsageError ("unknown option " + name.toStdString());
        else if (options.output == juce::File())
            options.output = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
        else
            throw UsageError ("more than one output file given");
    }

    if (options.output == juce::File())
        throw UsageError ("no output file given");
    if (! options.output.hasFileExtension ("wav"))
        throw UsageError ("the output must be a .wav file");
    return options;
}

void writeWav (const juce::AudioBuffer<float>& clip, const juce::File& target)
{
    // Checked first so a missing folder gets its own message rather than the general write
    // failure.
    if (! target.getParentDirectory().isDirectory())
        throw std::runtime_error ("output folder does not exist: " + target.getParentDirectory().getFullPathName().toStdString());

    juce::MemoryBlock wav;
    {
        // The writer owns the stream and finishes the header when it is
        // deleted; the stream then trims the block to what was written.
        auto stream = std::make_unique<juce::MemoryOutputStream> (wav, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            stream.get(), clipSampleRate, (unsigned int) clip.getNumChannels(), clipBitDepth, {}, 0));
        if (writer == nullptr)
            throw std::runtime_error ("cannot create a WAV writer");
        // The writer takes the stream only once it exists; if creation fails, the unique_ptr still
        // deletes the stream.
        stream.release();

        // The enclosing scope ends after this write, so the writer is destroyed before wav is
        // handed on.
        if (! writer->writeFromAudioSampleBuffer (clip, 0, clip.getNumSamples()))
            throw std::runtime_error ("cannot write " + target.getFullPathName().toStdString());
    }

    // Replaces the target only once the whole clip is on the disk, so a
    // failure never leaves a half-written clip.
    if (! ReplacementFile::replaceContent (target.getFullPathName().toStdString(), wav.getData(), wav.getSize()))
        throw std::runtime_error ("cannot write " + target.getFullPathName().toStdString());
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // Help is checked before parsing, so it prints and exits 0 even when other arguments are
    // invalid.
    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::cout << usage;
        return 0;
    }

    try
    {
        const auto options = parse (args);
        // 6 s gives 288000 samples, and the 120 s limit gives 5760000, well within int.
        const auto length = (int) std::lround (options.seconds * clipSampleRate);

        ClipComposer composer (clipSampleRate, options.seed);
        const auto clip = ClipRenderer (clipSampleRate).render (composer.compose (length), length, options.channels, clipPeakDecibels);
        writeWav (clip, options.output);
        std::cout << "Wrote " << options.output.getFullPathName() << '\n';
        return 0;
    }
    catch (const UsageError& error)
    {
        std::cerr << "zentrile-demo-clip: error: " << error.what() << " (see --help)" << std::endl;
        // Exit codes are 2 for bad arguments, 1 for any other failure and 0 on success.
        return 2;
    }
    catch (const std::exception& error)
    {
        std::cerr << "zentrile-demo-clip: error: " << error.what() << std::endl;
        return 1;
    }
}
