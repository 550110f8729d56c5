// The one guard in front of every small file the system reads for itself:
// only regular files within the limit are read, nothing else is opened.

#include "processor/RegularFileReader.h"
#include "tests/presets/PresetTestSupport.h"
#include "tests/tools/CommandRunner.h"

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

namespace
{
using Verdict = RegularFileReader::Verdict;

// A small limit, so the size cases need only 64 and 65 bytes.
constexpr std::size_t limit = 64;

// One kind of path. make() creates it at the given file; verdict is what check and read must both
// return; bytes is the size read must return, which is 0 whenever the verdict is not readable.
struct FileCase
{
    const char* name;
    std::function<void (const juce::File&)> make;
    Verdict verdict;
    std::size_t bytes;
};

void PrintTo (const FileCase& fileCase, std::ostream* stream) { *stream << fileCase.name; }

// Each case gets its own scratch folder, so the fixed names "file" and "target" never meet an
// earlier case's.
class GuardedRead : public ::testing::TestWithParam<FileCase>
{
protected:
    ScratchFolder folder;
};

TEST_P (GuardedRead, ReadsOnlyRegularFilesWithinTheLimit)
{
    const auto file = folder.file ("file");
    GetParam().make (file);

    // check and read must agree, and read returns no bytes unless the verdict is readable.
    EXPECT_EQ (RegularFileReader::check (file, limit), GetParam().verdict);
    const auto result = RegularFileReader::read (file, limit);
    EXPECT_EQ (result.verdict, GetParam().verdict);
    EXPECT_EQ (result.bytes.getSize(), GetParam().bytes);
}

void writeBytes (const juce::File& file, std::size_t size)
{
    // create makes the file first, so the zero-byte case exists without any write.
    ASSERT_TRUE (file.create());
    // The block is zero-filled; only its size matters to the reader.
    ASSERT_TRUE (size == 0 || file.replaceWithData (juce::MemoryBlock (size, true).getData(), size));
}

INSTANTIATE_TEST_SUITE_P (
    Files, GuardedRead,
    ::testing::Values (
        FileCase { "Empty", [] (const juce::File& file) { writeBytes (file, 0); }, Verdict::readable, 0 },
        FileCase { "AtTheLimit", [] (const juce::File& file) { writeBytes (file, limit); }, Verdict::readable, limit },
        FileCase { "OneByteOver", [] (const juce::File& file) { writeBytes (file, limit + 1); }, Verdict::tooLarge, 0 },
        FileCase { "LinkToAFile",
                   [] (const juce::File& file) {
                       // The link's relative target "target" resolves in the same folder, next to
                       // the link.
                       writeBytes (file.getSiblingFile ("target"), 10);
                       // A link to a regular file is followed, so 10 bytes are read through it.
                       ASSERT_EQ (::symlink ("target", file.getFullPathName().toRawUTF8()), 0);
                   },
                   Verdict::readable, 10 },
        FileCase { "Missing", [] (const juce::File&) {}, Verdict::missing, 0 },
        FileCase { "Folder", [] (const juce::File& file) { ASSERT_TRUE (file.createDirectory()); }, Verdict::notRegular, 0 },
        FileCase { "LinkToADevice",
                   [] (const juce::File& file) { ASSERT_EQ (::symlink ("/dev/zero", file.getFullPathName().toRawUTF8()), 0); },
                   Verdict::notRegular, 0 }),
    [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

// A path under a regular file cannot exist, so it reports missing, not some other verdict.
TEST (GuardedRead, TakesAPathBelowAFileAsMissing)
{
    const ScratchFolder folder;
    ASSERT_TRUE (folder.file ("file").replaceWithText ("text"));
    const auto below = folder.file ("file").getChildFile ("below");

    EXPECT_EQ (RegularFileReader::check (below, limit), Verdict::missing);
    EXPECT_EQ (RegularFileReader::read (below, limit).verdict, Verdict::missing);
}

TEST (GuardedReadOfAPipe, NeverOpensIt)
{
    const ScratchFolder folder;
    const auto file = folder.file ("pipe");
    // Opening a named pipe for reading blocks until a writer appears, so neither call may open it;
    // wasOpened() must stay false.
    PresetTestSupport::WatchedPipe pipe (file);
    ASSERT_TRUE (pipe.created);

    EXPECT_EQ (RegularFileReader::check (file, limit), Verdict::notRegular);
    EXPECT_EQ (RegularFileReader::read (file, limit).verdict, Verdict::notRegular);
    EXPECT_FALSE (pipe.wasOpened());
}
} // namespace
