// Export and import of single presets as .tapepatch files.

#include "support/PresetTestHelpers.h"

#include "presets/PresetFiles.h"
#include "presets/TapePatch.h"

#include <limits>

namespace ferrovox::test
{
namespace
{
class ExchangeFiles : public PresetFixture
{
protected:
    /** Writes the bytes as they stand: no encoding, no line-ending changes. */
    juce::File writeFile (const juce::String& name, const std::string& bytes)
    {
        const auto file = root.getChildFile (name);
        // deleteFile also succeeds when there is no file, so a fresh name works and a name reused
        // across loop cases is overwritten.
        EXPECT_TRUE (file.deleteFile() && file.create()); // replaceWithData would delete it for no bytes
        EXPECT_TRUE (file.appendData (bytes.data(), bytes.size()));
        return file;
    }

    void import (const juce::File& file)
    {
        // The fake chooser answers with chosenFile.
        dialogs->chosenFile = file;
        manager->doImport();
    }

    void expectOnlyMessage (const juce::String& title, const juce::String& text)
    {
        // Exactly one dialog may have been shown.
        ASSERT_EQ (dialogs->messages.size(), 1u);
        EXPECT_EQ (dialogs->messages[0].title, title);
        EXPECT_EQ (dialogs->messages[0].text, text);
    }
};

TEST_F (ExchangeFiles, ExportingVintageLoFiSuggestsItsNameInTheDocumentsFolderAndWritesTheFormat)
{
    auto& presets = makeManager();
    const auto chosen = root.getChildFile ("chosen.tapepatch");
    dialogs->chosenFile = chosen;
    presets.doExport (5);

    ASSERT_EQ (dialogs->fileRequests.size(), 1u);
    const auto& request = dialogs->fileRequests[0];
    EXPECT_EQ (request.title, "Export Preset");
    // Spaces in the preset name become underscores in the suggested file name.
    EXPECT_EQ (request.initialFile, locations.documentsFolder.getChildFile ("Vintage_Lo-Fi.tapepatch"));
    EXPECT_EQ (request.pattern, "*.tapepatch");
    EXPECT_TRUE (request.saving);
    expectOnlyMessage ("Export Successful", "\"Vintage Lo-Fi\" exported successfully!");

    const auto written = juce::JSON::parse (chosen);
    auto* object = written.getDynamicObject();
    ASSERT_NE (object, nullptr);
    juce::StringArray keys;
    for (const auto& property : object->getProperties())
        keys.add (property.name.toString());
    // Keys are written in this fixed order, with author always present.
    EXPECT_EQ (keys.joinIntoString (","), "name,version,author,drive,warmth,bias,output,input,flutter,hiss,tapetype");
    EXPECT_EQ (written["name"].toString(), "Vintage Lo-Fi");
    EXPECT_EQ (written["version"].toString(), "1.3");
    EXPECT_TRUE (written["author"].isString());
    EXPECT_EQ (written["author"].toString(), "");
    // bias goes back through double to float, so the written number must read back as exactly
    // −0.08f.
    EXPECT_EQ ((float) (double) written["bias"], -0.08f);
    EXPECT_EQ ((double) written["input"], 0.0);
    // The tape type is written as an integer, not as a floating-point number.
    EXPECT_TRUE (written["tapetype"].isInt());
    EXPECT_EQ ((int) written["tapetype"], 0);
}

TEST_F (ExchangeFiles, ExportWithNothingSelectedAsksForASelectionAndOpensNoChooser)
{
    auto& presets = makeManager();
    // Both 0 and −1 mean nothing is selected: each gives the message and opens no chooser.
    presets.doExport (0);
    presets.doExport (-1);
    EXPECT_TRUE (dialogs->fileRequests.empty());
    ASSERT_EQ (dialogs->messages.size(), 2u);
    EXPECT_EQ (dialogs->messages[0].title, "Export Preset");
    EXPECT_EQ (dialogs->messages[0].text, "Please select a preset from the dropdown first.");

    // 42 names neither a factory nor a user preset, so no message follows.
    presets.doExport (42); // names no preset: silently nothing
    EXPECT_TRUE (dialogs->fileRequests.empty());
    EXPECT_EQ (dialogs->messages.size(), 2u);
}

TEST_F (ExchangeFiles, ACancelledChooserWritesNothing)
{
    auto& presets = makeManager();
    // chosenFile is unset, so both choosers come back empty. Both were still opened, but nothing
    // is written or added.
    presets.doExport (3);
    presets.doImport();
    EXPECT_EQ (dialogs->fileRequests.size(), 2u);
    EXPECT_TRUE (dialogs->messages.empty());
    EXPECT_TRUE (presets.getCustomPresets().isEmpty());
}

TEST_F (ExchangeFiles, ExportsAndImportsStartWhereTheLastWentElseInDocumentsElseAtHome)
{
    auto& presets = makeManager();
    // An export request carries the suggested file, so its start is the parent folder; an import
    // request carries the folder itself.
    const auto startedIn = [&]
    {
        return dialogs->fileRequests.back().saving ? dialogs->fileRequests.back().initialFile.getParentDirectory()
                                                   : dialogs->fileRequests.back().initialFile;
    };

    // Nothing exported or imported yet: the documents folder, or home on a machine without one.
    presets.doImport();
    EXPECT_EQ (startedIn(), locations.documentsFolder);
    // With the documents folder gone, the fallback is the home folder.
    ASSERT_TRUE (locations.documentsFolder.deleteRecursively());
    presets.doExport (2);
    EXPECT_EQ (startedIn(), locations.homeFolder);

    // Then where the last export or import went, for both, in every editor made from these locations.
    const auto elsewhere = root.getChildFile ("sessions/patches");
    ASSERT_TRUE (elsewhere.createDirectory());
    dialogs->chosenFile = elsewhere.getChildFile ("mine.tapepatch");
    presets.doExport (2);
    presets.doImport();
    EXPECT_EQ (startedIn(), elsewhere);
    // A second manager made from the same locations shares the remembered folder.
    auto& next = makeManager();
    next.doExport (3);
    EXPECT_EQ (startedIn(), elsewhere);

    // An import from another folder moves the start there too.
    const auto received = root.getChildFile ("received");
    ASSERT_TRUE (received.createDirectory());
    ASSERT_TRUE (elsewhere.getChildFile ("mine.tapepatch").copyFileTo (received.getChildFile ("theirs.tapepatch")));
    dialogs->chosenFile = received.getChildFile ("theirs.tapepatch");
    next.doImport();
    // The export below is cancelled, but its request still records where it started.
    dialogs->chosenFile.reset();
    next.doExport (3);
    EXPECT_EQ (startedIn(), received);
    ASSERT_TRUE (received.deleteRecursively());

    // A folder removed since falls back again.
    ASSERT_TRUE (elsewhere.deleteRecursively());
    next.doExport (3);
    EXPECT_EQ (startedIn(), locations.homeFolder);
}

TEST_F (ExchangeFiles, AFailedExportWriteIsReportedNotCelebrated)
{
    auto& presets = makeManager();
    // The parent folder does not exist, so the write fails and the message names the file.
    dialogs->chosenFile = root.getChildFile ("no such folder/x.tapepatch");
    presets.doExport (1);
    ASSERT_EQ (dialogs->messages.size(), 1u);
    EXPECT_EQ (dialogs->messages[0].title, "Export Failed");
    EXPECT_TRUE (dialogs->messages[0].text.contains ("x.tapepatch"));
}

TEST_F (ExchangeFiles, AnExportedUserPresetImportsBackIdentically)
{
    auto& presets = makeManager();
    setPlain ("drive", 0.123456f);
    setPlain ("bias", -0.321f);
    setPlain ("output", -7.77f);
    setPlain ("input", 3.3f);
    setPlain ("warmth", 0.999f);
    setPlain ("tapetype", 2.0f);
    saveAs ("Round Trip");

    const auto file = root.getChildFile ("trip.tapepatch");
    dialogs->chosenFile = file;
    // Id 100 picks the first user preset, the one just saved as "Round Trip".
    presets.doExport (100);
    ASSERT_TRUE (file.existsAsFile());

    dialogs->messages.clear();
    import (file);

    ASSERT_EQ (presets.getCustomPresets().size(), 2);
    // Importing a preset that is already there adds a second, equal entry rather than replacing
    // the first.
    EXPECT_EQ (presets.getCustomPresets()[1], presets.getCustomPresets()[0]);
    EXPECT_EQ (dialogs->fileRequests.back().title, "Import Preset");
    // The export wrote into root, so the import starts there.
    EXPECT_EQ (dialogs->fileRequests.back().initialFile, root) << "the import starts where the export went";
    EXPECT_FALSE (dialogs->fileRequests.back().saving);
}

TEST_F (ExchangeFiles, AnImportIsAddedSelectedAndStoredButNotApplied)
{
    auto& presets = makeManager();
    int listChanges = 0;
    presets.onPresetListChanged = [&] { ++listChanges; };
    const auto before = live();

    import (writeFile ("only-name.tapepatch", R"({ "name": "  Bare  " })"));

    expectOnlyMessage ("Import Successful", "\"  Bare  \" added to My Presets.");
    ASSERT_EQ (presets.getCustomPresets().size(), 1);
    EXPECT_EQ (presets.getCustomPresets()[0].name, "  Bare  "); // as read, not trimmed
    // Values missing from the file take the defaults of PresetValues.
    EXPECT_EQ (presets.getCustomPresets()[0].values, PresetValues {});
    EXPECT_EQ (presets.getCurrentPresetId(), 100);
    EXPECT_EQ (listChanges, 1);
    // The import leaves every live parameter as it was.
    EXPECT_EQ (live(), before);
    // A fresh read of the presets file shows the import was stored on disk.
    EXPECT_EQ (UserPresetStore (locations.presetsFile).load().size(), 1);
}

TEST_F (ExchangeFiles, UnusableFilesGiveTheirMessagesAndChangeNothing)
{
    struct Case
    {
        const char* label;
        std::string content;
        const char* message;
    };

    using namespace std::string_literals;
    const Case cases[] = {
        { "plain text", "just some words", "Invalid .tapepatch file." },
        { "empty file", "", "Invalid .tapepatch file." },
        { "array", R"([{"name": "x"}])", "Invalid .tapepatch file." },
        { "number", "42", "Invalid .tapepatch file." },
        { "too large", "{\"name\": \"Big\"}" + std::string (1 << 20, ' '), "Invalid .tapepatch file." },
        { "too deep", "{\"name\": \"Deep\", \"x\": " + std::string (200000, '[') + "}", "Invalid .tapepatch file." },
        { "binary", "\x7f" "ELF\x02\x01\x01\0\0\0\xff\xfe{\"name\": \"x\"}"s, "Invalid .tapepatch file." },
        { "not UTF-8", "{\"name\": \"Caf\xe9\"}", "Invalid .tapepatch file." },
        { "cut inside a character", "{\"name\": \"Caf\xc3", "Invalid .tapepatch file." },
        { "object as name", R"({"name": {"first": "x"}, "drive": 0.5})", "Preset file has no name." },
        { "array as name", R"({"name": ["x"], "drive": 0.5})", "Preset file has no name." },
        { "empty name", R"({"name": "", "drive": 0.5})", "Preset file has no name." },
        { "no name", R"({"drive": 0.5, "version": "1.3"})", "Preset file has no name." },
    };

    for (const auto& c : cases)
    {
        // Each case gets a fresh manager. The presets file must still not exist afterwards, so a
        // failed import never writes the store.
        auto& presets = makeManager();
        import (writeFile ("case.tapepatch", c.content));
        SCOPED_TRACE (c.label);
        expectOnlyMessage ("Import Failed", c.message);
        EXPECT_TRUE (presets.getCustomPresets().isEmpty());
        EXPECT_FALSE (locations.presetsFile.exists());
    }

    makeManager();
    import (root.getChildFile ("missing.tapepatch"));
    expectOnlyMessage ("Import Failed", "Invalid .tapepatch file.");
}

TEST_F (ExchangeFiles, OddNumbersImportAsReadAndApplyInsideEveryRange)
{
    auto& presets = makeManager();
    import (writeFile ("odd.tapepatch", R"({"name": "Odd", "drive": 1e300, "warmth": -1e300, "bias": "0.25",
        "output": 1e999, "flutter": true, "hiss": [1], "input": {"x": 1}, "tapetype": -7.9})"));

    expectOnlyMessage ("Import Successful", "\"Odd\" added to My Presets.");
    ASSERT_EQ (presets.getCustomPresets().size(), 1);
    constexpr auto largest = std::numeric_limits<float>::max();
    // Beyond a float: held at its largest; text that reads as a number: that number; true: 1;
    // lists, objects and infinity: 0; tape type: truncated.
    EXPECT_EQ (presets.getCustomPresets()[0].values, (PresetValues { largest, -largest, 0.25f, 0.0f, 1.0f, 0.0f, 0.0f, -7 }));

    // Applying clamps each value into its parameter's range. drive at the largest float reaches 1,
    // warmth at its negative reaches 0, and tape type −7 becomes 0.
    ASSERT_TRUE (presets.applyPreset (presets.getCurrentPresetId()));
    for (auto* parameter : processor.getParameters())
        EXPECT_TRUE (parameter->getValue() >= 0.0f && parameter->getValue() <= 1.0f) << parameter->getName (32);
    const auto applied = live();
    EXPECT_EQ (applied.drive, 1.0f);
    EXPECT_EQ (applied.warmth, 0.0f);
    EXPECT_EQ (applied.bias, 0.25f);
    EXPECT_EQ (applied.tapeType, 0);
}

TEST_F (ExchangeFiles, TenUserPresetsBlockImportBeforeTheChooser)
{
    auto& presets = makeManager();
    // Ten saves fill the limit.
    for (int i = 0; i < 10; ++i)
        saveAs ("Full " + juce::String (i));
    // Cleared so that any request after this can only come from the import.
    dialogs->fileRequests.clear();

    import (writeFile ("extra.tapepatch", R"({"name": "Extra"})"));

    // The limit is checked before a chooser opens.
    EXPECT_TRUE (dialogs->fileRequests.empty());
    expectOnlyMessage ("Import Failed", "Maximum of 10 custom presets reached.");
    EXPECT_EQ (presets.getCustomPresets().size(), 10);
}

TEST (TapePatchText, NamesBeyondTheBasicPlaneExportAndImportUnchanged)
{
    using Status = TapePatch::ReadResult::Status;
    struct Case
    {
        std::string bytes;
        const char* name;
    };

    // Written in UTF-8 or escaped as UTF-16 pairs, a character beyond U+FFFF is one character;
    // half a pair is none. Escapes JUCE does not know and raw control characters come along.
    const Case cases[] = {
        { "{\"name\": \"\xf0\x9f\x8e\xb8 Lead\"}", "\xf0\x9f\x8e\xb8 Lead" },
        { R"({"name": "\ud83c\udfb8 Lead"})", "\xf0\x9f\x8e\xb8 Lead" },
        { R"({"name": "\uD83C\uDFB8\ud83c\udfb8"})", "\xf0\x9f\x8e\xb8\xf0\x9f\x8e\xb8" },
        { R"({"name": "half \ud83c, other half \udfb8, reversed \udfb8\ud83c."})",
          "half \xef\xbf\xbd, other half \xef\xbf\xbd, reversed \xef\xbf\xbd\xef\xbf\xbd." },
        { "{\"name\": \"  \xf1\x9e\x99\xa3|00e\x06~ q\\\x02: 2.9c\\1udfb8 \"}", "  \xf1\x9e\x99\xa3|00e\x06~ q\x02: 2.9c1udfb8 " },
        { "{\"name\": \"tab\\there \\u0001 \\\"quoted\\\" back\\\\slash \x7f \xc2\x85\"}",
          "tab\there \x01 \"quoted\" back\\slash \x7f \xc2\x85" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bytes);
        // A name read from raw bytes must survive toText and a second parse from text unchanged.
        const auto read = TapePatch::parse (parseJsonBytes (c.bytes.data(), c.bytes.size()));
        ASSERT_EQ (read.status, Status::ok);
        EXPECT_EQ (read.preset.name, juce::String (juce::CharPointer_UTF8 (c.name)));

        const auto text = TapePatch::toText (read.preset);
        const auto again = TapePatch::parse (parseJsonText (text));
        ASSERT_EQ (again.status, Status::ok) << text;
        EXPECT_EQ (again.preset.name, read.preset.name) << text;
    }
}

TEST (TapePatchFileName, HostileNamesNeverLeaveTheFolder)
{
    const auto desktop = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Desk");

    struct Case
    {
        juce::String name;
        const char* expected;
    };

    // Each disallowed character becomes one underscore, so "../../x" gives six underscores before
    // x. A leading or trailing dot is replaced while an inner dot is kept, and an empty name
    // becomes "Preset".
    const Case cases[] = {
        { "Vintage Lo-Fi", "Vintage_Lo-Fi.tapepatch" },
        { "80s Warm", "80s_Warm.tapepatch" },
        { "../../x", "______x.tapepatch" },
        { "a/b", "a_b.tapepatch" },
        { "a\\b", "a_b.tapepatch" },
        { "/etc/passwd", "_etc_passwd.tapepatch" },
        { "..", "__.tapepatch" },
        { ".", "_.tapepatch" },
        { ".hidden", "_hidden.tapepatch" },
        { "end.", "end_.tapepatch" },
        { "v1.2 mix", "v1.2_mix.tapepatch" },
        { "~root", "_root.tapepatch" },
        { "tab\there\nline\x7f", "tab_here_line_.tapepatch" },
        { "what?*<>|:\"", "what_______.tapepatch" },
        { "", "Preset.tapepatch" },
        { juce::String (juce::CharPointer_UTF8 ("\xe2\x99\xa5 Liebe")), "\xe2\x99\xa5_Liebe.tapepatch" },
    };

    for (const auto& c : cases)
    {
        const auto fileName = TapePatch::fileNameFor (c.name);
        EXPECT_EQ (fileName, juce::String (juce::CharPointer_UTF8 (c.expected))) << c.name;
        // suggestedFile is the folder's child named by fileNameFor, so its parent is always the
        // folder.
        EXPECT_EQ (TapePatch::suggestedFile (desktop, c.name), desktop.getChildFile (fileName)) << c.name;
        EXPECT_EQ (TapePatch::suggestedFile (desktop, c.name).getParentDirectory(), desktop) << c.name;
    }

    // 300 copies of a three-byte UTF-8 character make 900 bytes, which must be cut to at most 255
    // bytes with the extension kept.
    const auto longName = TapePatch::fileNameFor (juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe2\x99\xa5"), 300));
    EXPECT_LE (longName.getNumBytesAsUTF8(), 255u);
    EXPECT_TRUE (longName.endsWith (".tapepatch"));
}

} // namespace
} // namespace ferrovox::test
