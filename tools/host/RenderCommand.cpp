/*
 * Runs the render command. It checks the arguments, opens the input, loads the plug-in, and
 * applies a saved state and any --set values. It then streams the input through the plug-in block
 * by block into a new output file. The output and the optional state file are both written under
 * temporary names. They replace their targets only after the render and the state save have
 * succeeded.
 */
#include "tools/host/RenderCommand.h"

#include "tools/host/AudioFiles.h"
#include "tools/host/HostError.h"
#include "tools/host/MemoryStateDictionary.h"
#include "tools/host/PluginLibrary.h"
#include "tools/host/PluginParameters.h"
#include "tools/host/ProgressBar.h"
#include "tools/host/StateFile.h"

#include <filesystem>

#include <sys/stat.h>

namespace
{
constexpr int defaultBlockSize = 512;
// The upper bound on --block-size: 65536 samples.
constexpr int largestBlockSize = 1 << 16;

std::string pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

// Relative paths are taken from the current working directory.
juce::File resolve (const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path));
}

int parseBlockSize (const std::string& text)
{
    const auto value = juce::String (text);
    // Only digits are allowed, so signs and spaces are refused. Allowing at most nine digits keeps
    // getIntValue within an int before the 1 to 65536 range check. Leading zeros pass: "0512"
    // gives 512.
    if (! value.containsOnly ("0123456789") || value.isEmpty() || value.length() > 9
        || value.getIntValue() < 1 || value.getIntValue() > largestBlockSize)
        throw HostError::usage ("--block-size must be a whole number from 1 to " + std::to_string (largestBlockSize)
                                + ", got '" + text + "'");
    return value.getIntValue();
}

// True when both paths name one file, after resolving "..", symbolic links
// and hard links; paths that do not exist yet are compared by name.
bool isSameFile (const juce::File& a, const juce::File& b)
{
    std::error_code ignored;
    const std::filesystem::path pathA (a.getFullPathName().toStdString()), pathB (b.getFullPathName().toStdString());
    // weakly_canonical resolves ".." and symbolic links along the part of the path that exists, so
    // an output that does not exist yet is compared by its normalised name.
    if (std::filesystem::weakly_canonical (pathA, ignored) == std::filesystem::weakly_canonical (pathB, ignored))
        return true;

    // Different names for one inode, such as hard links, match only on device and inode number,
    // and that needs both files to exist.
    struct stat statA = {}, statB = {};
    return ::stat (pathA.c_str(), &statA) == 0 && ::stat (pathB.c_str(), &statB) == 0
           && statA.st_dev == statB.st_dev && statA.st_ino == statB.st_ino;
}

MemoryStateDictionary::Bytes saveState (ZentrileAUInstance& instance)
{
    MemoryStateDictionary dictionary;
    if (instance.saveState (&instance, dictionary.get()) != ZentrileAUStatusOk)
        throw HostError::failure ("the plug-in could not save its state");

    // Only the entry under ZENTRILE_AU_STATE_KEY is kept. When the plug-in wrote none, the result
    // is empty, which writeStateFile treats as an error.
    const auto found = dictionary.entries.find (ZENTRILE_AU_STATE_KEY);
    return found != dictionary.entries.end() ? found->second : MemoryStateDictionary::Bytes {};
}

void writeStateFile (const MemoryStateDictionary::Bytes& blob, ReplacementFile& file)
{
    if (blob.empty())
        throw HostError::failure ("the plug-in saved no state");

    throwUnless (file.write (blob.data(), blob.size()) && file.finishWriting(), file);
}

void restoreStateFile (ZentrileAUInstance& instance, const juce::File& file)
{
    const auto blob = StateFile::read (file);
    // The check compares against a fresh save of this instance before anything is restored, so a
    // state file from another plug-in is refused without reaching restoreState.
    if (! StateFile::holdsTheSameKindOfState (blob, saveState (instance)))
        throw HostError::failure ("not a state of this plug-in: " + pathOf (file));

    MemoryStateDictionary dictionary;
    dictionary.entries[ZENTRILE_AU_STATE_KEY] = blob;

    if (instance.restoreState (&instance, dictionary.get()) != ZentrileAUStatusOk)
        throw HostError::failure ("the plug-in refused the state in " + pathOf (file));
}

struct RenderResult
{
    int64_t samples;
    double sampleRate;
    int channels;
};

RenderResult renderAudio (ZentrileAUInstance& instance, AudioFileReader& reader,
                          AudioFileWriter& writer, int blockSize)
{
    const auto channels = reader.getNumChannels();
    const auto length = reader.getLength();

    // The block size is passed as the largest count any render call will get; the final block may
    // be shorter.
    const auto status = instance.initialise (&instance, reader.getSampleRate(), (uint32_t) blockSize, (uint32_t) channels);
    if (status == ZentrileAUStatusUnsupportedLayout)
        throw HostError::failure ("the plug-in does not accept " + std::to_string (channels) + " channels");
    if (status != ZentrileAUStatusOk)
        throw HostError::failure ("the plug-in could not be initialised (status " + std::to_string (status) + ")");

    juce::AudioBuffer<float> buffer (channels, blockSize);
    ProgressBar progress (length);

    for (int64_t position = 0; position < length; position += blockSize)
    {
        // The last block takes whatever remains: 1000 samples at a block size of 512 render as
        // 512, then 488.
        const auto count = (int) std::min<int64_t> (blockSize, length - position);
        reader.read (buffer, position, count);

        // The read and write pointers come from the same buffer, so the plug-in renders in place
        // and the buffer then holds the output that is written.
        if (instance.render (&instance, buffer.getArrayOfReadPointers(), buffer.getArrayOfWritePointers(),
                             (uint32_t) count)
            != ZentrileAUStatusOk)
            throw HostError::failure ("the plug-in failed to render");

        writer.write (buffer, count);
        progress.update (position + count);
    }

    progress.finish();
    instance.uninitialise (&instance);
    return { length, reader.getSampleRate(), channels };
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
    // Parsed before any file is opened, so a bad block size is reported as a usage error with
    // nothing touched.
    const auto blockSize = parseBlockSize (commandLine.getValue ("--block-size", std::to_string (defaultBlockSize)));
    const auto floatSamples = commandLine.hasOption ("--float");

    if (isSameFile (input, output))
        throw HostError::usage ("OUT must differ from IN: " + pathOf (output));

    // Without --save-state the empty value resolves to the working directory; that result is used
    // only when savesState is true.
    const auto stateOutput = resolve (commandLine.getValue ("--save-state"));
    const auto savesState = commandLine.hasOption ("--save-state");
    if (savesState && (isSameFile (stateOutput, input) || isSameFile (stateOutput, output)))
        throw HostError::usage ("--save-state must differ from IN and OUT: " + pathOf (stateOutput));

    AudioFiles files;
    // The output format is settled before the input is opened, so a wrong output extension is
    // reported first.
    auto& outputFormat = files.formatForWriting (output, floatSamples);
    auto reader = files.openForReading (input);

    const PluginLibrary library (commandLine.getValue ("--library", PluginLibrary::defaultPath()));
    const auto instance = library.createInstance();
    const PluginParameters parameters (*instance);

    // The state is restored before the --set values are applied, so explicit values override what
    // the state holds.
    if (commandLine.hasOption ("--state"))
        restoreStateFile (*instance, resolve (commandLine.getValue ("--state")));

    const auto assignments = commandLine.getValues ("--set");
    for (const auto& assignment : assignments)
        parameters.assign (assignment);

    // Both files are complete on the disk before either replaces its target.
    AudioFileWriter writer (outputFormat, output, reader->getSampleRate(), reader->getNumChannels(), floatSamples);
    // Both replacement files are created before the render, so a file that cannot be created stops
    // the command before the plug-in runs.
    const auto stateFile = savesState ? std::make_unique<ReplacementFile> (pathOf (stateOutput)) : nullptr;
    if (stateFile != nullptr)
        throwUnless (stateFile->isOpen(), *stateFile);
    const auto result = renderAudio (*instance, *reader, writer, blockSize);
    writer.finishWriting();

    // The state is saved after rendering, so it reflects the instance after the whole input has
    // passed through it.
    if (savesState)
        writeStateFile (saveState (*instance), *stateFile);

    // The audio target is replaced first; if replacing the state file then fails, the new audio is
    // already in place.
    writer.replaceTarget();
    if (stateFile != nullptr)
        throwUnless (stateFile->replaceTarget(), *stateFile);

    out << "Wrote " << pathOf (output) << ": " << result.samples << " samples, "
        << formatNumber (result.sampleRate) << " Hz, " << (result.channels == 1 ? "mono" : "stereo") << ", "
        << (floatSamples ? "32-bit float" : "24-bit") << '\n';
    return 0;
}
