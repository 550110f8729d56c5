#include "tools/host/RenderCommand.h"

#include "tools/host/AudioFiles.h"
#include "tools/host/HostError.h"
#include "tools/host/MemoryStateDictionary.h"
#include "tools/host/PluginLibrary.h"
#include "tools/host/PluginParameters.h"
#include "tools/host/ProgressBar.h"

namespace
{
constexpr int defaultBlockSize = 512;
constexpr int largestBlockSize = 1 << 16;

std::string pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

juce::File resolve (const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path));
}

int parseBlockSize (const std::string& text)
{
    const auto value = juce::String (text);
    if (! value.containsOnly ("0123456789") || value.isEmpty() || value.length() > 9
        || value.getIntValue() < 1 || value.getIntValue() > largestBlockSize)
        throw HostError::usage ("--block-size must be a whole number from 1 to " + std::to_string (largestBlockSize)
                                + ", got '" + text + "'");
    return value.getIntValue();
}

void restoreStateFile (ZentrileAUInstance& instance, const juce::File& file)
{
    if (! file.existsAsFile())
        throw HostError::failure ("state file not found: " + pathOf (file));

    juce::MemoryBlock blob;
    if (! file.loadFileAsData (blob))
        throw HostError::failure ("cannot read state file: " + pathOf (file));
    if (blob.isEmpty())
        throw HostError::failure ("state file is empty: " + pathOf (file));

    MemoryStateDictionary dictionary;
    const auto* bytes = static_cast<const unsigned char*> (blob.getData());
    dictionary.entries[ZENTRILE_AU_STATE_KEY] = { bytes, bytes + blob.getSize() };

    if (instance.restoreState (&instance, dictionary.get()) != ZentrileAUStatusOk)
        throw HostError::failure ("the plug-in refused the state in " + pathOf (file));
}

MemoryStateDictionary::Bytes saveState (ZentrileAUInstance& instance)
{
    MemoryStateDictionary dictionary;
    if (instance.saveState (&instance, dictionary.get()) != ZentrileAUStatusOk)
        throw HostError::failure ("the plug-in could not save its state");

    const auto found = dictionary.entries.find (ZENTRILE_AU_STATE_KEY);
    return found != dictionary.entries.end() ? found->second : MemoryStateDictionary::Bytes {};
}

void writeStateFile (const MemoryStateDictionary::Bytes& blob, const juce::File& file)
{
    if (blob.empty())
        throw HostError::failure ("the plug-in saved no state");

    juce::TemporaryFile temporary (file);
    if (! temporary.getFile().replaceWithData (blob.data(), blob.size())
        || ! temporary.overwriteTargetFileWithTemporary())
        throw HostError::failure ("cannot write state file: " + pathOf (file));
}

struct RenderResult
{
    int64_t samples;
    double sampleRate;
    int channels;
};

RenderResult renderAudio (ZentrileAUInstance& instance, juce::AudioFormatReader& reader,
                          AudioFileWriter& writer, int blockSize)
{
    const auto channels = (int) reader.numChannels;
    const auto length = reader.lengthInSamples;

    const auto status = instance.initialise (&instance, reader.sampleRate, (uint32_t) blockSize, (uint32_t) channels);
    if (status == ZentrileAUStatusUnsupportedLayout)
        throw HostError::failure ("the plug-in does not accept " + std::to_string (channels) + " channels");
    if (status != ZentrileAUStatusOk)
        throw HostError::failure ("the plug-in could not be initialised (status " + std::to_string (status) + ")");

    juce::AudioBuffer<float> buffer (channels, blockSize);
    ProgressBar progress (length);

    for (int64_t position = 0; position < length; position += blockSize)
    {
        const auto count = (int) std::min<int64_t> (blockSize, length - position);
        buffer.clear();
        if (! reader.read (&buffer, 0, count, position, true, true))
            throw HostError::failure ("the input file ended early or could not be read");

        if (instance.render (&instance, buffer.getArrayOfReadPointers(), buffer.getArrayOfWritePointers(),
                             (uint32_t) count) != ZentrileAUStatusOk)
            throw HostError::failure ("the plug-in failed to render");

        writer.write (buffer, count);
        progress.update (position + count);
    }

    progress.finish();
    instance.uninitialise (&instance);
    return { length, reader.sampleRate, channels };
}
} // namespace

int runRenderCommand (const CommandLine& commandLine, std::ostream& out)
{
    commandLine.requireOnly ({ "--library", "--set", "--state", "--save-state", "--block-size", "--float" });

    const auto& positional = commandLine.getPositional();
    if (positional.size() != 2)
        throw HostError::usage ("render expects IN and OUT (zentrile-host render IN OUT [options])");

    const auto input = resolve (positional[0]);
    const auto output = resolve (positional[1]);
    const auto blockSize = parseBlockSize (commandLine.getValue ("--block-size", std::to_string (defaultBlockSize)));
    const auto floatSamples = commandLine.hasOption ("--float");

    if (input == output)
        throw HostError::usage ("OUT must differ from IN: " + pathOf (output));

    AudioFiles files;
    auto& outputFormat = files.formatForWriting (output, floatSamples);
    auto reader = files.openForReading (input);

    const PluginLibrary library (commandLine.getValue ("--library", PluginLibrary::defaultPath()));
    const auto instance = library.createInstance();
    const PluginParameters parameters (*instance);

    if (commandLine.hasOption ("--state"))
        restoreStateFile (*instance, resolve (commandLine.getValue ("--state")));

    const auto assignments = commandLine.getValues ("--set");
    for (const auto& assignment : assignments)
        parameters.assign (assignment);

    AudioFileWriter writer (outputFormat, output, reader->sampleRate, (int) reader->numChannels, floatSamples);
    const auto result = renderAudio (*instance, *reader, writer, blockSize);
    writer.commit();

    if (commandLine.hasOption ("--save-state"))
        writeStateFile (saveState (*instance), resolve (commandLine.getValue ("--save-state")));

    out << "Wrote " << pathOf (output) << ": " << result.samples << " samples, "
        << formatNumber (result.sampleRate) << " Hz, " << (result.channels == 1 ? "mono" : "stereo") << ", "
        << (floatSamples ? "32-bit float" : "24-bit") << '\n';
    return 0;
}
