// zentrile-host, run as a child process on a demo clip.

#include "tests/platform/ExpectedParameters.h"
#include "tests/tools/AudioFileBytes.h"
#include "tests/tools/AudioFileSummary.h"
#include "tests/tools/CommandRunner.h"
#include "tests/processor/CraftedStateBlobs.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include <sys/stat.h>

namespace
{
// Prepends the built host executable, so each test passes only the host's own arguments. The
// two-minute default is the limit handed to runCommand, and the crafted-preset test shortens it to
// 30 seconds.
CommandResult runHost (std::vector<std::string> arguments, std::chrono::seconds limit = std::chrono::seconds (120))
{
    arguments.insert (arguments.begin(), ZENTRILE_HOST_PATH);
    return runCommand (arguments, limit);
}

// A scratch folder holding a short demo clip, "clip.wav".
class HostCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Runs the demo clip tool before every test, so each test starts with a fresh two-second
        // clip.wav in its own scratch folder. A nonzero exit stops the test and prints the tool's
        // stderr.
        const auto made = runCommand ({ ZENTRILE_DEMO_CLIP_PATH, folder.path ("clip.wav"), "--seconds", "2" });
        ASSERT_EQ (made.exitCode, 0) << made.err;
    }

    // The value of parameter `id` in a saved state file.
    static double savedValue (const juce::File& stateFile, const juce::String& id)
    {
        juce::MemoryBlock blob;
        if (! stateFile.loadFileAsData (blob))
            return std::nan ("");
        // The file is read as a binary ValueTree, and the first child whose "id" property matches
        // is used. A missing file and an absent parameter both give NaN, which compares unequal to
        // every number, so an EXPECT_EQ against it fails rather than passing.
        const auto tree = juce::ValueTree::readFromData (blob.getData(), blob.getSize());
        const auto child = tree.getChildWithProperty ("id", id);
        return child.isValid() ? (double) child["value"] : std::nan ("");
    }

    // Every path handed to the host is built from this per-test folder.
    ScratchFolder folder;
};

TEST_F (HostCommandTest, RendersTheDemoClipEndToEnd)
{
    // No --set, --state or --block-size is given, so this is the plain path from input through the
    // plug-in to the output.
    const auto result = runHost ({ "render", folder.path ("clip.wav"), folder.path ("out.wav") });
    ASSERT_EQ (result.exitCode, 0) << result.err;

    const auto in = AudioFileSummary::of (folder.file ("clip.wav"));
    const auto out = AudioFileSummary::of (folder.file ("out.wav"));
    ASSERT_TRUE (out.readable);
    // Rate, channel count and length must carry over frame for frame. The sample format, though,
    // comes out 24-bit by default whatever the input holds.
    EXPECT_EQ (out.sampleRate, in.sampleRate);
    EXPECT_EQ (out.channels, in.channels);
    EXPECT_EQ (out.length, in.length);
    EXPECT_EQ (out.bitsPerSample, 24);
    // A peak of 0.001 is about -60 dB, so any real signal passes while a silent or near-silent
    // render fails.
    EXPECT_GT (out.peak, 0.001f) << "the plug-in's output is silent";
    // Comparing the whole list of names, rather than only checking out.wav, catches any extra file
    // the host creates beside the output while writing.
    EXPECT_EQ (folder.fileNames(), juce::StringArray ({ "clip.wav", "out.wav" })) << "no temporary file is left";
}

// One row of the format table. clipOptions go to the clip tool, outputName's extension picks the
// format written, renderOptions go to the host, and the last three fields are what the written
// file must report.
struct FormatCase
{
    const char* description;
    std::vector<std::string> clipOptions;
    const char* outputName;
    std::vector<std::string> renderOptions;
    int channels;
    int bitsPerSample;
    bool floatingPoint;
};

// Gives gtest the description to print for a failing case, instead of a byte dump of the struct.
void PrintTo (const FormatCase& testCase, std::ostream* out) { *out << testCase.description; }

// Inherits the clip-making SetUp, although each case below makes and renders its own in.wav.
class HostFormatTest : public HostCommandTest, public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P (HostFormatTest, WritesTheFormatThatTheOutputNames)
{
    const auto& format = GetParam();
    // A one-second clip, which the length check below expects to hold 48000 frames. "--mono" in
    // clipOptions makes it single-channel.
    auto clipArguments = std::vector<std::string> { ZENTRILE_DEMO_CLIP_PATH, folder.path ("in.wav"), "--seconds", "1" };
    clipArguments.insert (clipArguments.end(), format.clipOptions.begin(), format.clipOptions.end());
    ASSERT_EQ (runCommand (clipArguments).exitCode, 0);

    // Only outputName tells the host which format to write: .aiff and .aif both expect AIFF, and
    // .wav expects WAV.
    auto arguments = std::vector<std::string> { "render", folder.path ("in.wav"), folder.path (format.outputName) };
    arguments.insert (arguments.end(), format.renderOptions.begin(), format.renderOptions.end());
    const auto result = runHost (arguments);
    ASSERT_EQ (result.exitCode, 0) << result.err;

    const auto out = AudioFileSummary::of (folder.file (format.outputName));
    ASSERT_TRUE (out.readable);
    EXPECT_EQ (out.channels, format.channels);
    // Block size must not change the length. With --block-size 100, the 48000 frames make 480 full
    // blocks; with a block size of 1 they make 48000 blocks. Both must still yield exactly 48000
    // frames.
    EXPECT_EQ (out.length, 48000);
    EXPECT_EQ (out.bitsPerSample, format.bitsPerSample);
    EXPECT_EQ (out.floatingPoint, format.floatingPoint);
    EXPECT_GT (out.peak, 0.0f);
}

// The generator turns each description into the test's name, so descriptions must stay unique and
// use only characters gtest allows in names.
INSTANTIATE_TEST_SUITE_P (
    Formats, HostFormatTest,
    ::testing::Values (FormatCase { "monoAiff", { "--mono" }, "out.aiff", {}, 1, 24, false },
                       FormatCase { "stereoAif", {}, "out.aif", {}, 2, 24, false },
                       FormatCase { "floatWav", {}, "out.wav", { "--float" }, 2, 32, true },
                       FormatCase { "oddBlockSize", { "--mono" }, "out.wav", { "--block-size", "100" }, 1, 24, false },
                       FormatCase { "singleSampleBlocks", { "--mono" }, "out.wav", { "--block-size=1" }, 1, 24, false }),
    [] (const auto& testCase) { return std::string (testCase.param.description); });

TEST_F (HostCommandTest, RendersAtTheInputsOwnSampleRate)
{
    // Rates below and above the clip tool's check that the host keeps the file's own rate instead
    // of resampling to a fixed one.
    for (const auto rate : { 22050.0, 44100.0, 96000.0 })
    {
        // A mono AIFF sine at `rate`, written here rather than by the clip tool.
        const auto input = folder.file ("sine" + juce::String ((int) rate) + ".aiff");
        // Half a second of frames: 22050 Hz gives 11025, 44100 Hz gives 22050 and 96000 Hz gives
        // 48000.
        const auto length = (int) rate / 2;
        juce::AudioBuffer<float> sine (1, length);
        for (int i = 0; i < length; ++i)
            sine.setSample (0, i, 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 220.0f * (float) i / (float) rate));
        {
            // The writer takes ownership of the released stream. The enclosing scope destroys it
            // before the host runs, so the AIFF header is complete and the file closed when the
            // child reads it.
            std::unique_ptr<juce::AudioFormatWriter> writer (juce::AiffAudioFormat().createWriterFor (
                input.createOutputStream().release(), rate, 1, 16, {}, 0));
            // createWriterFor returns null when the format refuses the stream or the settings, and
            // the test stops there.
            ASSERT_NE (writer, nullptr);
            ASSERT_TRUE (writer->writeFromAudioSampleBuffer (sine, 0, length));
        }

        // The output gets the same name with a .wav extension in the same folder, so each rate
        // writes its own file.
        const auto output = input.withFileExtension ("wav");
        const auto result = runHost ({ "render", input.getFullPathName().toStdString(), output.getFullPathName().toStdString() });
        ASSERT_EQ (result.exitCode, 0) << result.err;

        const auto out = AudioFileSummary::of (output);
        EXPECT_EQ (out.sampleRate, rate);
        EXPECT_EQ (out.channels, 1);
        EXPECT_EQ (out.length, length);
    }
}

TEST_F (HostCommandTest, SkipsTheMetadataChunksOfItsInputUnread)
{
    using AudioFileBytes::Header;
    const Header header { 1, 48000.0, 16, 16, 16 };

    // 65535 cue markers announced in a chunk of two bytes, ahead of the
    // format chunk, and a category chunk too short for its first tag.
    auto aiff = AudioFileBytes::aiff (header);
    const AudioFileBytes::Bytes metadata { 'M', 'A', 'R', 'K', 0, 0, 0, 2, 0xff, 0xff,
                                           'c', 'a', 't', 'e', 0, 0, 0, 6, 0, 0, 0, 0, 'A', 'b' };
    // Offset 12 is just past the 12-byte AIFF file header ("FORM", its size, "AIFF"), so the
    // inserted chunks come before every chunk the header writer produced.
    aiff.insert (aiff.begin() + 12, metadata.begin(), metadata.end());
    // Byte 7 is the lowest byte of the big-endian FORM size. Adding the 24 inserted bytes there
    // keeps the size consistent only while that byte plus 24 stays below 256.
    aiff[7] = (unsigned char) (aiff[7] + metadata.size());

    // A cue chunk claiming 4 GB after the samples.
    auto wav = AudioFileBytes::wav (header);
    const AudioFileBytes::Bytes cue { 'c', 'u', 'e', ' ', 0xf0, 0xff, 0xff, 0xff, 1, 0, 0, 0 };
    // The cue chunk is appended after every existing chunk, so the sample data stays where the
    // header already places it.
    wav.insert (wav.end(), cue.begin(), cue.end());
    // Byte 4 is the lowest byte of the little-endian RIFF size, raised by the 12 appended bytes
    // under the same no-carry condition as the AIFF size.
    wav[4] = (unsigned char) (wav[4] + cue.size());

    // Both crafted files render to the same out.wav, and each run replaces the previous output.
    for (const auto& [name, bytes] : { std::pair { "markers.aiff", aiff }, std::pair { "cues.wav", wav } })
    {
        folder.file (name).replaceWithData (bytes.data(), bytes.size());
        const auto result = runHost ({ "render", folder.path (name), folder.path ("out.wav") });
        ASSERT_EQ (result.exitCode, 0) << name << ": " << result.err;
        // 16 frames is the length the header was built with, so the host must reach and read every
        // sample despite the oversized counts in the metadata.
        EXPECT_EQ (AudioFileSummary::of (folder.file ("out.wav")).length, 16) << name;
    }
}

TEST_F (HostCommandTest, SetsParametersAndCarriesThemThroughSavedState)
{
    // Both spellings are exercised: "--set" followed by "ID=VALUE" as a separate argument, and the
    // joined "--set=ID=VALUE".
    const auto first = runHost ({ "render", folder.path ("clip.wav"), folder.path ("a.wav"), "--set", "hpKnob=200",
                                  "--set=boostKnob=2", "--save-state", folder.path ("a.state") });
    ASSERT_EQ (first.exitCode, 0) << first.err;
    EXPECT_EQ (savedValue (folder.file ("a.state"), "hpKnob"), 200.0);
    EXPECT_EQ (savedValue (folder.file ("a.state"), "boostKnob"), 2.0);
    // lpKnob was never set, yet it is saved at 20000, so the saved state holds every parameter and
    // not only those given with --set.
    EXPECT_EQ (savedValue (folder.file ("a.state"), "lpKnob"), 20000.0);

    // This run takes its parameters only from a.state. Equal values in b.state show that the
    // loaded state, not the defaults, reached the plug-in.
    const auto second = runHost ({ "render", folder.path ("clip.wav"), folder.path ("b.wav"), "--state",
                                   folder.path ("a.state"), "--save-state", folder.path ("b.state") });
    ASSERT_EQ (second.exitCode, 0) << second.err;
    EXPECT_EQ (savedValue (folder.file ("b.state"), "hpKnob"), 200.0);
    EXPECT_EQ (savedValue (folder.file ("b.state"), "boostKnob"), 2.0);
}

TEST_F (HostCommandTest, RestoresThePluginsOwnPresetFile)
{
    // Any instance writes the default preset when it is missing.
    ASSERT_EQ (runHost ({ "info" }).exitCode, 0);
    // A fixed path under the Documents folder of the account running the tests, so the result
    // depends on that folder.
    const auto preset = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                            .getChildFile ("Brindlewick/Presets/Zentrile/Default.fwp");
    ASSERT_TRUE (preset.existsAsFile());

    // The preset goes through --state, the same option as a saved state, so the host must accept
    // the preset's format there.
    const auto result = runHost ({ "render", folder.path ("clip.wav"), folder.path ("out.wav"), "--state",
                                   preset.getFullPathName().toStdString() });
    EXPECT_EQ (result.exitCode, 0) << result.err;
    EXPECT_TRUE (folder.file ("out.wav").existsAsFile());
}

TEST_F (HostCommandTest, InfoListsTheTenParametersWithTheirHostIdentifiers)
{
    const auto result = runHost ({ "info" });
    ASSERT_EQ (result.exitCode, 0) << result.err;

    const auto lines = juce::StringArray::fromLines (juce::String (result.out));
    EXPECT_TRUE (lines[0].startsWith ("Zentrile by Brindlewick")) << result.out;
    EXPECT_TRUE (juce::String (result.out).contains ("\"Input\"")) << result.out;
    EXPECT_TRUE (juce::String (result.out).contains ("\"Output\"")) << result.out;

    int listed = 0;
    for (const auto& id : ExpectedParameters::ids)
    {
        for (const auto& line : lines)
        {
            // fromTokens with false splits at whitespace without keeping quoted text together.
            // Dropping empty strings removes gaps left by runs of spaces, so tokens[0], tokens[1]
            // and the last token are the columns checked below.
            auto tokens = juce::StringArray::fromTokens (line, false);
            tokens.removeEmptyStrings();
            // Only lines with at least three columns whose second column is exactly this ID count.
            // Header lines and other parameters' lines are skipped.
            if (tokens.size() < 3 || tokens[1] != juce::String (id))
                continue;

            ++listed;
            EXPECT_EQ (tokens[0], juce::String (ExpectedParameters::hostIdentifier (id))) << line;
            // The last column, the label, must be the ID itself.
            EXPECT_EQ (tokens[tokens.size() - 1], juce::String (id)) << "label: " << line;
        }
    }
    // Every matching line adds one, so a parameter that is missing, listed twice, or whose ID
    // matches an extra line changes this total.
    EXPECT_EQ (listed, 10) << result.out;
}

//==============================================================================
struct BadInput
{
    const char* description;
    // IN is the demo clip, OUT the output in the scratch folder, DIR the
    // folder itself; TEXT a text file, TINY an empty state file.
    std::vector<std::string> arguments;
    // exitCode is the exact status expected, and message is a substring that the single stderr
    // line must contain.
    int exitCode;
    const char* message;
};

void PrintTo (const BadInput& testCase, std::ostream* out) { *out << testCase.description; }

class HostErrorTest : public HostCommandTest, public ::testing::WithParamInterface<BadInput>
{
};

// Every regular file of `folder` with its contents (as bytes in a string:
// comparing empty juce::MemoryBlocks passes a null pointer to memcmp).
std::map<std::string, std::string> contentsOf (const ScratchFolder& folder)
{
    std::map<std::string, std::string> contents;
    for (const auto& name : folder.fileNames())
    {
        const auto path = folder.file (name).getFullPathName().toStdString();
        // Only regular files are read. Opening the FIFO pipe.state for reading would block until a
        // writer appeared, and folders cannot be read as a stream. is_regular_file follows links,
        // so link.wav is read as clip.wav's bytes.
        if (std::filesystem::is_regular_file (path))
        {
            std::ifstream in (path, std::ios::binary);
            // A default-constructed istreambuf_iterator marks end of stream, so the whole file
            // goes into the string.
            contents[name.toStdString()] = std::string (std::istreambuf_iterator<char> (in), {});
        }
    }
    return contents;
}

void writeBytes (const juce::File& file, const AudioFileBytes::Bytes& bytes)
{
    file.replaceWithData (bytes.data(), bytes.size());
}

// Levels of nested trees that fill just under 1 MB (5 bytes a level).
constexpr int nestedTreesIn1MB = 209000;

// The model files that a plug-in instance keeps in Documents while it lives.
juce::StringArray modelFilesInDocuments()
{
    juce::StringArray names;
    // Only the top level of Documents is searched, files only, for names matching Wm3*.json.
    // HostErrorTest expects none to remain after the host exits.
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                                                            false, "Wm3*.json", juce::File::findFiles))
        names.add (entry.getFile().getFileName());
    return names;
}

// Damaged and unusual inputs beside the demo clip, each named after what is
// wrong with it.
void writeDamagedInputs (const ScratchFolder& folder)
{
    using AudioFileBytes::Header;

    // 0 bits per sample and no sound chunk: 38 bytes on which the
    // framework's reader divides by zero.
    writeBytes (folder.file ("zero-bits.aiff"), AudioFileBytes::aiff (Header { 1, 44100.0, 0, 4, 0 }, false));
    // Each of these files breaks one property that its HostErrorTest case names in the expected
    // message: bit depth, a rate outside 8000 to 768000 Hz, or a channel count other than one or
    // two.
    writeBytes (folder.file ("twelve-bits.wav"), AudioFileBytes::wav (Header { 1, 44100.0, 12, 0, 0 }));
    writeBytes (folder.file ("rate-1000.wav"), AudioFileBytes::wav (Header { 1, 1000.0, 16, 16, 16 }));
    writeBytes (folder.file ("rate-1000000.aiff"), AudioFileBytes::aiff (Header { 1, 1000000.0, 16, 16, 16 }));
    writeBytes (folder.file ("channels-65535.aiff"), AudioFileBytes::aiff (Header { 65535, 44100.0, 16, 1, 0 }));
    writeBytes (folder.file ("channels-3.wav"), AudioFileBytes::wav (Header { 3, 44100.0, 16, 16, 16 }));
    // A claimed 500000000 frames of 16-bit stereo at 4 bytes a frame is 2,000,000,000 bytes, far
    // beyond what the file holds.
    writeBytes (folder.file ("claims-2gb.wav"), AudioFileBytes::wav (Header { 2, 48000.0, 16, 500000000, 3000 }));
    writeBytes (folder.file ("header-only.aiff"), AudioFileBytes::aiff (Header { 2, 48000.0, 16, 48000, 0 }));

    // The demo clip cut in the middle of its samples.
    juce::MemoryBlock clip;
    folder.file ("clip.wav").loadFileAsData (clip);
    // Keeping the first half leaves the header whole and cuts only the samples short.
    folder.file ("cut.wav").replaceWithData (clip.getData(), clip.getSize() / 2);

    // State files that are not states of this plug-in.
    juce::ValueTree state ("Zentrile");
    state.appendChild (juce::ValueTree ("PARAM", { { "id", "hpKnob" }, { "value", 200.0 } }), nullptr);
    state.appendChild (juce::ValueTree ("PARAM", { { "id", "lpKnob" }, { "value", 9000.0 } }), nullptr);
    juce::MemoryOutputStream written;
    state.writeToStream (written);
    // Dropping the last 5 bytes leaves a tree that stops midway, which the host must refuse rather
    // than load in part.
    folder.file ("cut.state").replaceWithData (written.getData(), written.getDataSize() - 5);

    juce::MemoryOutputStream other;
    // A root of another type, with the parameter as a property instead of a PARAM child.
    juce::ValueTree ("Other", { { "hpKnob", 200.0 } }).writeToStream (other);
    folder.file ("other.state").replaceWithData (other.getData(), other.getDataSize());

    // 2 MB without taking the disk space.
    folder.file ("large.state").create();
    // 2 << 20 is 2,097,152 bytes, twice the 1 MB state limit.
    std::filesystem::resize_file (folder.path ("large.state"), 2 << 20);

    ::mkfifo (folder.path ("pipe.state").c_str(), 0600);

    // States crafted against the framework's reader: counts of billions in
    // a few bytes, and 1 MB of nested trees.
    for (const auto* name : { "properties-2e31", "array-2e31", "children-2e30" })
        juce::File (ZENTRILE_STATE_FIXTURES).getChildFile (juce::String (name) + ".bin").copyFileTo (folder.file (juce::String (name) + ".state"));
    // The same generator and level count as the crafted-preset test, so both tests feed an
    // identical blob.
    const auto nested = CraftedStateBlobs::nestedTrees (nestedTreesIn1MB);
    folder.file ("nested-1mb.state").replaceWithData (nested.getData(), nested.getSize());

    // link.wav resolves to clip.wav, so a comparison of path text alone would not see that it
    // names the input.
    std::filesystem::create_symlink (folder.path ("clip.wav"), folder.path ("link.wav"));
}

TEST_P (HostErrorTest, FailsWithOneClearLineAndLeavesNoOutput)
{
    // These files back the placeholders TEXT, FAKE, EMPTY and KEEP. existing.wav's "keep me" must
    // survive any case that names it as the output.
    folder.file ("notes.txt").replaceWithText ("not audio");
    folder.file ("fake.wav").replaceWithText ("not a wave file either");
    folder.file ("empty.state").create();
    folder.file ("existing.wav").replaceWithText ("keep me");
    writeDamagedInputs (folder);
    // Both snapshots are taken after every input exists, so any file the host adds, removes or
    // changes shows up in the checks below.
    const auto before = folder.fileNames();
    const auto contentsBefore = contentsOf (folder);

    std::vector<std::string> arguments;
    for (const auto& argument : GetParam().arguments)
    {
        // Each placeholder is replaced wherever it appears in an argument. So "DIR/none.wav"
        // becomes a missing file inside the folder, and "DIR" alone becomes the folder itself.
        auto text = juce::String (argument)
                        .replace ("IN", folder.path ("clip.wav"))
                        .replace ("OUT", folder.path ("out.wav"))
                        .replace ("DIR", folder.path (""))
                        .replace ("TEXT", folder.path ("notes.txt"))
                        .replace ("FAKE", folder.path ("fake.wav"))
                        .replace ("EMPTY", folder.path ("empty.state"))
                        .replace ("KEEP", folder.path ("existing.wav"));
        arguments.push_back (text.toStdString());
    }

    const auto result = runHost (arguments);

    EXPECT_EQ (result.exitCode, GetParam().exitCode) << result.err;
    // Exactly one stderr line: no usage text or second message beside the expected one.
    ASSERT_EQ (result.errorLines().size(), 1u) << result.err;
    EXPECT_NE (result.errorLines().front().find (GetParam().message), std::string::npos) << result.err;
    EXPECT_EQ (folder.fileNames(), before) << "no output and no temporary file";
    // Contents are compared, not only names, so a failed run that truncated or overwrote an input
    // or existing.wav in place is caught.
    EXPECT_TRUE (contentsOf (folder) == contentsBefore) << "every file that was there is untouched";
    EXPECT_TRUE (modelFilesInDocuments().isEmpty()) << "the plug-in's model files are removed when it ends";
}

// The list the host is expected to print for an unknown ID. It also matches for HPKNOB, so an ID
// in the wrong case counts as unknown.
const std::string allIds = "valid IDs: outputKnob, driveKnob, intrimKnob, outtrimKnob, drymixKnob, lpKnob, hpKnob, "
                           "modelKnob, boostKnob, linkOnOfFButton";

// In this table, status 2 goes with cases refused from the arguments alone or from comparing
// paths, including through a link or "..". Status 1 goes with cases that fail on a file's
// existence, type or contents. KEEP as the output checks that a failed run leaves an existing
// output alone. 1e-320 and 1e999 lie below the smallest normal double and beyond the largest, and
// both must be refused as out of range.
INSTANTIATE_TEST_SUITE_P (
    Inputs, HostErrorTest,
    ::testing::Values (
        BadInput { "missingInput", { "render", "DIR/none.wav", "OUT" }, 1, "input file not found" },
        BadInput { "inputIsAFolder", { "render", "DIR", "OUT" }, 1, "input is a folder" },
        BadInput { "unsupportedInputFormat", { "render", "TEXT", "OUT" }, 1, "unsupported input format" },
        BadInput { "corruptWav", { "render", "FAKE", "OUT" }, 1, "not a valid WAV or AIFF file" },
        BadInput { "unsupportedOutputFormat", { "render", "IN", "DIR/out.mp3" }, 2, "unsupported output format" },
        BadInput { "floatAiff", { "render", "IN", "DIR/out.aiff", "--float" }, 2, "float samples need a .wav" },
        BadInput { "outputFolderMissing", { "render", "IN", "DIR/none/out.wav" }, 1, "output folder does not exist" },
        BadInput { "outputIsInput", { "render", "IN", "IN" }, 2, "OUT must differ from IN" },
        BadInput { "unknownParameter", { "render", "IN", "OUT", "--set", "gainKnob=1" }, 2, "unknown parameter ID 'gainKnob'" },
        BadInput { "unknownParameterListsValidIds", { "render", "IN", "KEEP", "--set", "HPKNOB=1" }, 2, allIds.c_str() },
        BadInput { "valueNotANumber", { "render", "IN", "OUT", "--set", "hpKnob=loud" }, 2, "is not a number: 'loud'" },
        BadInput { "valueWithTrailingText", { "render", "IN", "OUT", "--set", "hpKnob=200Hz" }, 2, "is not a number" },
        BadInput { "valueOutOfRange", { "render", "IN", "KEEP", "--set", "boostKnob=7" }, 2, "out of range" },
        BadInput { "assignmentWithoutValue", { "render", "IN", "OUT", "--set", "hpKnob" }, 2, "--set expects ID=VALUE" },
        BadInput { "missingStateFile", { "render", "IN", "OUT", "--state", "DIR/none.state" }, 1, "state file not found" },
        BadInput { "emptyStateFile", { "render", "IN", "OUT", "--state", "EMPTY" }, 1, "state file is empty" },
        BadInput { "badBlockSize", { "render", "IN", "OUT", "--block-size", "0" }, 2, "--block-size must be" },
        BadInput { "blockSizeNotANumber", { "render", "IN", "OUT", "--block-size", "big" }, 2, "--block-size must be" },
        BadInput { "unknownOption", { "render", "IN", "OUT", "--volume", "3" }, 2, "unknown option --volume" },
        BadInput { "optionWithoutValue", { "render", "IN", "OUT", "--set" }, 2, "option --set needs a value" },
        BadInput { "optionForAnotherCommand", { "info", "--set", "hpKnob=1" }, 2, "does not apply to 'info'" },
        BadInput { "missingOutputArgument", { "render", "IN" }, 2, "render expects IN and OUT" },
        BadInput { "noCommand", {}, 2, "no command given" },
        BadInput { "unknownCommand", { "play", "IN" }, 2, "unknown command 'play'" },
        BadInput { "missingLibrary", { "info", "--library", "DIR/libNone.so" }, 1, "plug-in library not found" },
        BadInput { "notALibrary", { "render", "IN", "OUT", "--library", "TEXT" }, 1, "cannot load plug-in library" },
        BadInput { "zeroBitsPerSample", { "render", "DIR/zero-bits.aiff", "OUT" }, 1, "unsupported sample format in " },
        BadInput { "twelveBitsPerSample", { "render", "DIR/twelve-bits.wav", "KEEP" }, 1, ": 12 bits per sample" },
        // clang-format off
        BadInput { "sampleRateTooLow", { "render", "DIR/rate-1000.wav", "OUT" }, 1,
                   "unsupported sample rate in " },
        BadInput { "sampleRateTooHigh", { "render", "DIR/rate-1000000.aiff", "OUT" }, 1,
                   ": 1000000 Hz (8000 to 768000 Hz supported)" },
        BadInput { "channelCountPrintedSigned", { "render", "DIR/channels-65535.aiff", "OUT" }, 1,
                   "channels-65535.aiff: -1 (mono or stereo expected)" },
        // clang-format on
        BadInput { "threeChannels", { "render", "DIR/channels-3.wav", "OUT" }, 1, ": 3 (mono or stereo expected)" },
        BadInput { "lengthBeyondTheFile", { "render", "DIR/claims-2gb.wav", "KEEP" }, 1, "holds fewer samples than its header claims (500000000)" },
        BadInput { "truncatedWav", { "render", "DIR/cut.wav", "OUT" }, 1, "the input file ended early" },
        BadInput { "aiffWithoutSamples", { "render", "DIR/header-only.aiff", "OUT" }, 1, "the input file ended early" },
        BadInput { "stateIsDevZero", { "render", "IN", "OUT", "--state", "/dev/zero" }, 1, "state file is not a regular file: /dev/zero" },
        BadInput { "stateIsAFifo", { "render", "IN", "OUT", "--state", "DIR/pipe.state" }, 1, "state file is not a regular file" },
        BadInput { "stateIsAFolder", { "render", "IN", "OUT", "--state", "DIR" }, 1, "state file is not a regular file" },
        BadInput { "stateTooLarge", { "render", "IN", "OUT", "--state", "DIR/large.state" }, 1, "state file is too large (over 1 MB)" },
        BadInput { "stateIsGarbage", { "render", "IN", "KEEP", "--state", "TEXT" }, 1, "not a state of this plug-in: " },
        // clang-format off
        BadInput { "stateTruncated", { "render", "IN", "OUT", "--state", "DIR/cut.state" }, 1,
                   "not a state of this plug-in: " },
        BadInput { "stateOfAnotherType", { "render", "IN", "OUT", "--state", "DIR/other.state" }, 1,
                   "not a state of this plug-in: " },
        BadInput { "stateClaiming2e31Properties", { "render", "IN", "OUT", "--state", "DIR/properties-2e31.state" }, 1,
                   "not a state of this plug-in: " },
        BadInput { "stateClaimingAnArrayOf2e31", { "render", "IN", "OUT", "--state", "DIR/array-2e31.state" }, 1,
                   "not a state of this plug-in: " },
        BadInput { "stateClaiming2e30Children", { "render", "IN", "OUT", "--state", "DIR/children-2e30.state" }, 1,
                   "not a state of this plug-in: " },
        BadInput { "stateOf1MBOfNestedTrees", { "render", "IN", "KEEP", "--state", "DIR/nested-1mb.state" }, 1,
                   "not a state of this plug-in: " },
        BadInput { "saveStateOverInput", { "render", "IN", "OUT", "--save-state", "IN" }, 2,
                   "--save-state must differ from IN and OUT" },
        BadInput { "saveStateOverOutput", { "render", "IN", "KEEP", "--save-state", "DIR/sub/../existing.wav" }, 2,
                   "--save-state must differ from IN and OUT" },
        BadInput { "saveStateOverInputThroughALink", { "render", "IN", "OUT", "--save-state", "DIR/link.wav" }, 2,
                   "--save-state must differ from IN and OUT" },
        BadInput { "saveStateFolderMissing", { "render", "IN", "OUT", "--save-state", "DIR/none/a.state" }, 1,
                   "output folder does not exist" },
        // clang-format on
        BadInput { "saveStateOntoAFolder", { "render", "IN", "KEEP", "--save-state", "DIR" }, 1, "it is a folder" },
        BadInput { "outputIsInputThroughALink", { "render", "IN", "DIR/link.wav" }, 2, "OUT must differ from IN" },
        // clang-format off
        BadInput { "valueBelowTheSmallestNumber", { "render", "IN", "OUT", "--set", "driveKnob=1e-320" }, 2,
                   "value for driveKnob is out of range: 1e-320" },
        BadInput { "valueBeyondTheLargestNumber", { "render", "IN", "OUT", "--set", "lpKnob=1e999" }, 2,
                   "value for lpKnob is out of range: 1e999" }),
    // clang-format on
    [] (const auto& testCase) { return std::string (testCase.param.description); });

// A default preset crafted against the framework's reader, as any start of
// the plug-in finds it: the start goes on and the preset is written again.
TEST_F (HostCommandTest, StartsAndRewritesADefaultPresetThatHoldsACraftedState)
{
    // The same fixed Documents path that RestoresThePluginsOwnPresetFile uses.
    const auto preset = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                            .getChildFile ("Brindlewick/Presets/Zentrile/Default.fwp");
    // This first run makes sure the default preset exists. Its bytes become the reference that
    // every later run must restore.
    ASSERT_EQ (runHost ({ "info" }).exitCode, 0);
    juce::MemoryBlock written;
    ASSERT_TRUE (preset.loadFileAsData (written));

    const juce::File fixtures (ZENTRILE_STATE_FIXTURES);
    for (const auto& crafted : { fixtures.getChildFile ("properties-2e31.bin"), fixtures.getChildFile ("array-2e31.bin"),
                                 fixtures.getChildFile ("children-2e30.bin") })
    {
        // copyFileTo puts the crafted bytes in place of the preset before each run.
        ASSERT_TRUE (crafted.copyFileTo (preset));
        // A 30-second limit, shorter than the default, so a start that stalls on one of the
        // crafted counts fails quickly.
        const auto result = runHost ({ "info" }, std::chrono::seconds (30));
        EXPECT_EQ (result.exitCode, 0) << crafted.getFileName() << ": " << result.err;

        juce::MemoryBlock after;
        // Byte equality with the first default shows the crafted file was replaced, not kept or
        // merged.
        EXPECT_TRUE (preset.loadFileAsData (after) && after == written) << crafted.getFileName();
    }

    const auto nested = CraftedStateBlobs::nestedTrees (nestedTreesIn1MB);
    // By now the loop has restored the default bytes, and they are replaced here by the nested
    // blob.
    ASSERT_TRUE (preset.replaceWithData (nested.getData(), nested.getSize()));
    const auto result = runHost ({ "info" }, std::chrono::seconds (30));
    EXPECT_EQ (result.exitCode, 0) << "nested trees: " << result.err;
    juce::MemoryBlock after;
    EXPECT_TRUE (preset.loadFileAsData (after) && after == written) << "nested trees";
}

// File names are bytes; juce::File holds text. A name that is not UTF-8 is
// refused with an error, never turned into the name of another file.
struct NonUtf8Case
{
    const char* description;
    // IN and OUT as in BadInput; BADIN (an existing copy of IN), BADOUT and
    // BADSTATE are names holding the byte 0xff.
    std::vector<std::string> arguments;
};

void PrintTo (const NonUtf8Case& testCase, std::ostream* out) { *out << testCase.description; }

class HostNonUtf8Test : public HostCommandTest, public ::testing::WithParamInterface<NonUtf8Case>
{
};

// The names in the folder as the bytes the file system holds.
std::vector<std::string> rawNamesIn (const ScratchFolder& folder)
{
    std::vector<std::string> names;
    // std::filesystem yields names as the raw bytes stored, unlike juce::File, so names holding
    // 0xff compare exactly. Sorting makes the listing order irrelevant.
    for (const auto& entry : std::filesystem::directory_iterator (folder.path ("")))
        names.push_back (entry.path().filename().string());
    std::sort (names.begin(), names.end());
    return names;
}

TEST_P (HostNonUtf8Test, IsRefusedWithAClearErrorAndWritesNothing)
{
    // The escape "\xff" stops at '.', which is not a hex digit, so the name holds the single byte
    // 0xff.
    const auto badInput = folder.path ("") + "/in\xff.wav";
    // BADIN must exist, so that the input case fails on its name and not on a missing file.
    std::filesystem::copy_file (folder.path ("clip.wav"), badInput);
    // Taken after the copy, so the bad-named input is part of the expected listing.
    const auto before = rawNamesIn (folder);

    const std::map<std::string, std::string> paths { { "IN", folder.path ("clip.wav") },
                                                     { "OUT", folder.path ("out.wav") },
                                                     { "BADIN", badInput },
                                                     { "BADOUT", folder.path ("") + "/o\xff.wav" },
                                                     { "BADSTATE", folder.path ("") + "/s\xff" } };
    std::vector<std::string> arguments;
    for (const auto& argument : GetParam().arguments)
    {
        // A path stands alone or after an option's "=".
        const auto equals = argument.find ('=');
        // For "--state=BADSTATE" the prefix is "--state=" and the key is BADSTATE. An argument
        // without "=" has an empty prefix and is looked up whole. Unlike the error test, only
        // whole keys are replaced.
        const auto prefix = equals == std::string::npos ? std::string() : argument.substr (0, equals + 1);
        const auto found = paths.find (argument.substr (prefix.size()));
        arguments.push_back (found == paths.end() ? argument : prefix + found->second);
    }

    const auto result = runHost (arguments);

    // Any status from 1 to 127 is accepted, so only the message is fixed here. Zero and anything
    // above 127 fail.
    EXPECT_GE (result.exitCode, 1) << result.err;
    EXPECT_LE (result.exitCode, 127) << result.err;
    ASSERT_EQ (result.errorLines().size(), 1u) << result.err;
    EXPECT_NE (result.errorLines().front().find ("is not valid UTF-8"), std::string::npos) << result.err;
    // The text \xff, with a literal backslash, shows the host writes the offending byte as an
    // escape instead of raw.
    EXPECT_NE (result.errorLines().front().find ("\\xff"), std::string::npos) << "names the byte: " << result.err;
    EXPECT_EQ (rawNamesIn (folder), before) << "nothing written under any name";
}

INSTANTIATE_TEST_SUITE_P (
    Names, HostNonUtf8Test,
    ::testing::Values (NonUtf8Case { "input", { "render", "BADIN", "OUT" } },
                       NonUtf8Case { "output", { "render", "IN", "BADOUT" } },
                       NonUtf8Case { "savedState", { "render", "IN", "OUT", "--save-state", "BADSTATE" } },
                       NonUtf8Case { "stateAfterEquals", { "render", "IN", "OUT", "--state=BADSTATE" } }),
    [] (const auto& testCase) { return std::string (testCase.param.description); });
} // namespace
