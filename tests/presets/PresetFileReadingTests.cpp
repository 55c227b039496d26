// Reading preset files from disk: only regular files, never past the limit, never waiting on a
// FIFO, a byte-order mark accepted, and a reason for every file that is not read.

#include "support/PresetTestHelpers.h"

#include "presets/PresetFiles.h"
#include "presets/TapePatch.h"

#include <sys/stat.h>

namespace ferrovox::test
{
namespace
{
using PresetFileReading = PresetFixture;

// Each case pairs a file with the status and problem text TapePatch::read must give it. Files that
// read as ok carry an empty problem.
TEST_F (PresetFileReading, OnlyRegularFilesWithinTheLimitAreReadAndEveryOtherGetsItsReason)
{
    // Every name is placed under the fixture's root folder.
    const auto file = [&] (const char* name) { return root.getChildFile (name); };
    ASSERT_TRUE (file ("good.tapepatch").replaceWithText (R"({"name": "Good", "drive": 0.5})"));
    ASSERT_TRUE (file ("folder.tapepatch").createDirectory());
    // Creates a named pipe with owner read and write permission. A plain blocking open of a FIFO
    // for reading waits for a writer, so the read must refuse it without opening it.
    ASSERT_EQ (::mkfifo (file ("fifo.tapepatch").getFullPathName().toRawUTF8(), 0600), 0);
    // The file holds kMaxPresetFileBytes x characters plus 12 bytes of JSON around them (10
    // before, 2 after), so it is over the limit.
    ASSERT_TRUE (file ("large.tapepatch").replaceWithText ("{\"name\": \"" + juce::String::repeatedString ("x", (int) kMaxPresetFileBytes) + "\"}"));
    // Byte 0xE9 with no continuation bytes after it is not valid UTF-8.
    const char latin1[] = "{\"name\": \"Caf\xe9\"}";
    // Subtracting 1 from sizeof drops the array's terminating zero, so the file holds only the
    // text bytes.
    ASSERT_TRUE (file ("latin1.tapepatch").replaceWithData (latin1, sizeof (latin1) - 1));
    ASSERT_TRUE (file ("words.tapepatch").replaceWithText ("just words"));
    ASSERT_TRUE (file ("array.tapepatch").replaceWithText ("[1, 2]"));
    // The three leading bytes are the UTF-8 byte-order mark.
    const char marked[] = "\xef\xbb\xbf{\"name\": \"Marked\", \"drive\": 0.7}";
    ASSERT_TRUE (file ("bom.tapepatch").replaceWithData (marked, sizeof (marked) - 1));

    using Status = TapePatch::ReadResult::Status;
    const struct
    {
        juce::File file;
        Status status;
        const char* problem;
    } cases[] = {
        { file ("good.tapepatch"), Status::ok, "" },
        { file ("bom.tapepatch"), Status::ok, "" },
        { file ("missing.tapepatch"), Status::unreadable, "does not exist" },
        { file ("folder.tapepatch"), Status::unreadable, "is a folder, not a file" },
        { file ("fifo.tapepatch"), Status::unreadable, "is not a regular file" }, // and no wait for a writer
        { file ("large.tapepatch"), Status::unreadable, "is larger than 1048576 bytes (1 MiB), the limit for a preset file" },
        { root.getChildFile (juce::String::repeatedString ("long/", 900) + "x.tapepatch"), Status::unreadable, "cannot be opened: its path is too long" },
        { file ("latin1.tapepatch"), Status::invalid, "is not UTF-8 text" },
        { file ("words.tapepatch"), Status::invalid, "is not JSON" },
        { file ("array.tapepatch"), Status::invalid, "is not a JSON object" },
    };

    for (const auto& c : cases)
    {
        // The file name is streamed with each expectation, so a failure shows which case broke.
        const auto result = TapePatch::read (c.file);
        EXPECT_EQ (result.status, c.status) << c.file.getFileName();
        EXPECT_EQ (result.problem, juce::String (c.problem)) << c.file.getFileName();
    }

    // The marked file is not only accepted but parsed: its name and drive are read from after the
    // mark.
    EXPECT_EQ (TapePatch::read (file ("bom.tapepatch")).preset.name, "Marked");
    EXPECT_FLOAT_EQ (TapePatch::read (file ("bom.tapepatch")).preset.values.drive, 0.7f);
}

// A presets file that starts with a byte-order mark loads its one preset. The next save treats it
// as a good file, so no .bak file is made and the file then holds two presets.
TEST_F (PresetFileReading, APresetsFileWithAByteOrderMarkKeepsItsPresetsAndIsNotSetAside)
{
    ASSERT_TRUE (locations.presetsFile.getParentDirectory().createDirectory());
    const char marked[] = "\xef\xbb\xbf{\"presets\": [{\"name\": \"Kept\", \"drive\": 0.3}]}";
    ASSERT_TRUE (locations.presetsFile.replaceWithData (marked, sizeof (marked) - 1));

    auto& presets = makeManager();
    ASSERT_EQ (presets.getCustomPresets().size(), 1);
    EXPECT_EQ (presets.getCustomPresets()[0].name, "Kept");

    saveAs ("Another");
    EXPECT_EQ (locations.presetsFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*.bak"), 0);
    EXPECT_EQ (UserPresetStore (locations.presetsFile).load().size(), 2);
}

TEST (PresetNames, ControlCharactersAreShownEscapedAndEverythingElseAsItIs)
{
    // Control characters (BEL, ESC, DEL and U+0085) become \x followed by two hex digits.
    // Printable characters outside ASCII, such as the heart and é, pass through unchanged.
    EXPECT_EQ (printableName (juce::String (juce::CharPointer_UTF8 ("Bell\x07 \x1b[31mred\x7f \xc2\x85 \xe2\x99\xa5 Caf\xc3\xa9"))),
               juce::String (juce::CharPointer_UTF8 ("Bell\\x07 \\x1b[31mred\\x7f \\x85 \xe2\x99\xa5 Caf\xc3\xa9")));
    EXPECT_EQ (printableName ("Plain Name"), "Plain Name");
}
} // namespace
} // namespace ferrovox::test
