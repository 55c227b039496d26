// The user preset file: saving through the SAVE dialog, the loading rules, and never losing
// what the file held.

#include "support/PresetTestHelpers.h"

#include "presets/AtomicFile.h"
#include "presets/PresetFiles.h"

namespace ferrovox::test
{
namespace
{
using UserPresets = PresetFixture;

// Builds count JSON entries named P<firstNumber + i>, each with drive "0.<i>". For example, i = 3
// gives 0.3, and i = 10 gives "0.10", which is 0.1.
juce::String namedEntries (int count, int firstNumber = 1)
{
    juce::StringArray entries;
    for (int i = 0; i < count; ++i)
        entries.add ("{\"name\":\"P" + juce::String (firstNumber + i) + "\",\"drive\":0." + juce::String (i) + "}");
    return entries.joinIntoString (",");
}

// The first save creates the missing folders. It stores the name with the surrounding spaces and
// tab removed, together with the live values. It makes the new preset current as id 100, calls
// onPresetListChanged once and shows no message.
TEST_F (UserPresets, FirstSaveCreatesTheFoldersAndStoresTheTrimmedNameWithTheLiveValues)
{
    auto& presets = makeManager();
    int listChanges = 0;
    presets.onPresetListChanged = [&] { ++listChanges; };
    // Drive, input and tape type are moved, so the stored values are compared across several
    // parameters, including input and tape type.
    setPlain ("drive", 0.61f);
    setPlain ("input", -4.0f);
    setPlain ("tapetype", 1.0f);

    saveAs ("  Late Night \t");

    // The prompt is asked for exactly once, with these five texts.
    ASSERT_EQ (dialogs->nameRequests.size(), 1u);
    const auto& request = dialogs->nameRequests[0];
    EXPECT_EQ (request.title, "Save Preset");
    EXPECT_EQ (request.message, "Enter a name for this preset:");
    EXPECT_EQ (request.initialText, "My Preset");
    EXPECT_EQ (request.confirmButton, "Save");
    EXPECT_EQ (request.cancelButton, "Cancel");

    ASSERT_TRUE (locations.presetsFile.existsAsFile());
    const auto stored = UserPresetStore (locations.presetsFile).load();
    ASSERT_EQ (stored.size(), 1);
    EXPECT_EQ (stored[0].name, "Late Night");
    EXPECT_EQ (stored[0].values, live());
    EXPECT_EQ (presets.getCurrentPresetId(), 100);
    EXPECT_EQ (listChanges, 1);
    EXPECT_TRUE (dialogs->messages.empty());

    // Written in the documented key order, leaving no temporary file behind.
    const auto written = juce::JSON::parse (locations.presetsFile);
    // The test parses the written file back and reads the first entry's properties in the order
    // the parsed object keeps them, which is the order they appear in the file.
    auto* entry = written["presets"][0].getDynamicObject();
    ASSERT_NE (entry, nullptr);
    juce::StringArray keys;
    for (const auto& property : entry->getProperties())
        keys.add (property.name.toString());
    EXPECT_EQ (keys.joinIntoString (","), "name,drive,warmth,bias,output,flutter,hiss,input,tapetype");
    // The folder holds one visible entry, the presets file, and no .tmp file is left there.
    EXPECT_EQ (locations.presetsFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories
                                                                                 | juce::File::ignoreHiddenFiles),
               1);
    EXPECT_EQ (locations.presetsFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*.tmp"), 0);
}

TEST_F (UserPresets, BlankOrCancelledNamesSaveNothing)
{
    auto& presets = makeManager();
    // "   " is blank once trimmed, so it saves nothing. With typedName reset, the second prompt is
    // answered as a cancelled one.
    saveAs ("   ");
    dialogs->typedName.reset();
    presets.showSaveDialog();

    // Both attempts still open a prompt. The file is never created, and the current id stays 1.
    EXPECT_EQ (dialogs->nameRequests.size(), 2u);
    EXPECT_TRUE (presets.getCustomPresets().isEmpty());
    EXPECT_FALSE (locations.presetsFile.exists());
    EXPECT_EQ (presets.getCurrentPresetId(), 1);
}

TEST_F (UserPresets, TheEleventhSaveShowsTheLimitAndLeavesTheFileUnchanged)
{
    auto& presets = makeManager();
    // Ten saves fill ids 100 to 109, and each new preset becomes current.
    for (int i = 1; i <= 10; ++i)
        saveAs ("Mine " + juce::String (i));
    EXPECT_EQ (presets.getCurrentPresetId(), 109);

    const auto before = locations.presetsFile.loadFileAsString();
    // At ten presets the eleventh save opens no prompt, shows the limit message and leaves the
    // file's bytes as they were.
    saveAs ("One too many");

    EXPECT_EQ (dialogs->nameRequests.size(), 10u); // no prompt for the eleventh
    ASSERT_EQ (dialogs->messages.size(), 1u);
    EXPECT_EQ (dialogs->messages[0].title, "Preset Limit Reached");
    EXPECT_EQ (dialogs->messages[0].text, "Maximum of 10 custom presets reached.");
    EXPECT_EQ (locations.presetsFile.loadFileAsString(), before);
    EXPECT_EQ (presets.getCustomPresets().size(), 10);
}

TEST_F (UserPresets, LoadingTakesTheFirstTenNamedEntriesAndReadsMissingNumbersAsZero)
{
    ASSERT_TRUE (locations.presetsFile.getParentDirectory().createDirectory());
    // Entries with an empty name, no name, an object as name or an array as name are skipped. Of
    // the eleven named entries that follow, the first ten are kept.
    ASSERT_TRUE (locations.presetsFile.replaceWithText ("{\"presets\":[{\"name\":\"\",\"drive\":0.9},{\"drive\":0.8},{\"name\":{\"a\":1}},{\"name\":[\"P0\"]},"
                                                        + namedEntries (11) + "]}"));

    const auto loaded = makeManager().getCustomPresets();
    ASSERT_EQ (loaded.size(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (loaded[i].name, "P" + juce::String (i + 1));

    // P4 came from i = 3, so its drive is 0.3. Its other keys are absent and read as zero.
    EXPECT_EQ (loaded[3].values, (PresetValues { 0.3f, 0, 0, 0, 0, 0, 0, 0 }));
}

TEST_F (UserPresets, TapeTypeIsTruncatedAndOddValuesReadSafely)
{
    struct Case
    {
        const char* json;
        int tapeType;
        float drive;
    };

    // Tape type is truncated toward zero: 1.7 gives 1, 2.999 gives 2 and -0.5 gives 0. For 1e300,
    // tape type is capped at 1000000 and drive at the largest float. A true drive reads as 1.0,
    // and arrays or objects read as 0.
    const Case cases[] = {
        { R"("tapetype": 1.7)", 1, 0.0f },
        { R"("tapetype": 2.999, "drive": "0.5")", 2, 0.5f }, // numbers written as text still read
        { R"("tapetype": 1e300, "drive": 1e300)", 1000000, std::numeric_limits<float>::max() },
        { R"("tapetype": -0.5, "drive": true)", 0, 1.0f },
        { R"("tapetype": [2], "drive": {"x": 1})", 0, 0.0f },
    };

    for (const auto& c : cases)
    {
        // fromJson works on already parsed JSON, so no file is involved.
        const auto loaded = UserPresetStore::fromJson (parseJsonText (juce::String ("{\"presets\":[{\"name\":\"T\",") + c.json + "}]}"));
        ASSERT_EQ (loaded.size(), 1) << c.json;
        EXPECT_EQ (loaded[0].values.tapeType, c.tapeType) << c.json;
        EXPECT_EQ (loaded[0].values.drive, c.drive) << c.json;
    }
}

TEST_F (UserPresets, AnUnusableFileLoadsEmptyAndIsKeptAsABackupBeforeTheNextSave)
{
    using namespace std::string_literals;
    // Each of these contents is unusable: not JSON, empty, the wrong shape, cut short, nested
    // 100000 levels deep, not UTF-8 or binary.
    const std::string contents[] = {
        "not json at all",
        "",
        "[1, 2, 3]",
        R"({"presets": "none"})",
        R"({"presets": [{"name": "Half)",
        R"([{"presets": [{"name": "In an array"}]}])",
        std::string (100000, '[') + std::string (100000, ']'), // no stack exhaustion
        R"({"presets": [{"name": "Caf)" "\xe9" R"("}]})", // Latin-1, not UTF-8
        "\0\0\xff\xfe{\"presets\": []}"s, // binary
    };

    for (const auto& content : contents)
    {
        // Each case starts from a new folder, so its backup takes the plain presets.json.bak name.
        // When an earlier backup exists, a new one gets another name, as the next test shows.
        locations.presetsFile.getParentDirectory().deleteRecursively();
        ASSERT_TRUE (locations.presetsFile.getParentDirectory().createDirectory());
        // An empty file is made first and the bytes are appended, so the empty case still leaves a
        // file of zero bytes. Zero bytes inside the binary case are written too.
        ASSERT_TRUE (locations.presetsFile.create()); // replaceWithData would delete it for no bytes
        ASSERT_TRUE (locations.presetsFile.appendData (content.data(), content.size()));

        auto& presets = makeManager();
        // The first 40 characters of the content identify the case in a failure message.
        EXPECT_TRUE (presets.getCustomPresets().isEmpty()) << content.substr (0, 40);

        saveAs ("Fresh");
        const auto backup = locations.presetsFile.getSiblingFile ("presets.json.bak");
        // The pointer difference gives the index of the case within contents.
        ASSERT_TRUE (backup.existsAsFile()) << "case " << (&content - contents);
        juce::MemoryBlock kept;
        ASSERT_TRUE (backup.loadFileAsData (kept));
        // The backup must hold the unusable bytes exactly. After that save, the presets file ends
        // with the new preset.
        EXPECT_EQ (std::string (static_cast<const char*> (kept.getData()), kept.getSize()), content) << "case " << (&content - contents);
        EXPECT_EQ (UserPresetStore (locations.presetsFile).load().getLast().name, "Fresh");
    }
}

TEST_F (UserPresets, AnEarlierBackupIsNeverOverwritten)
{
    ASSERT_TRUE (locations.presetsFile.getParentDirectory().createDirectory());
    const auto firstBackup = locations.presetsFile.getSiblingFile ("presets.json.bak");
    ASSERT_TRUE (firstBackup.replaceWithText ("the first"));
    ASSERT_TRUE (locations.presetsFile.replaceWithText ("the second"));

    // The presets file holds text that is not JSON, so it loads empty, and the save backs it up.
    makeManager();
    saveAs ("Fresh");

    EXPECT_EQ (firstBackup.loadFileAsString(), "the first");
    // The order of files from findChildFiles is not fixed, so either backup may hold the second
    // file's text.
    const auto backups = locations.presetsFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.bak");
    ASSERT_EQ (backups.size(), 2);
    EXPECT_TRUE (backups[0].loadFileAsString() == "the second" || backups[1].loadFileAsString() == "the second");
}

TEST_F (UserPresets, AGoodFileIsReplacedWithoutABackup)
{
    // Both saves write a good file, and reloading finds both presets with no backup made.
    makeManager();
    saveAs ("One");
    saveAs ("Two");
    makeManager();
    EXPECT_EQ (manager->getCustomPresets().size(), 2);
    EXPECT_EQ (locations.presetsFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*.bak"), 0);
}

TEST_F (UserPresets, NamesWithEmojiComeBackInTheNextSession)
{
    // The name mixes a four-byte and a three-byte UTF-8 character. It must survive saving and a
    // new manager's load unchanged.
    const juce::String name (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb8 Lead \xe2\x99\xa5"));
    makeManager();
    saveAs (name);
    makeManager();
    ASSERT_EQ (manager->getCustomPresets().size(), 1);
    EXPECT_EQ (manager->getCustomPresets()[0].name, name);
}

TEST_F (UserPresets, AFailedWriteIsReportedAndThePresetStaysInTheMenu)
{
    // The folder the file would go in cannot be created: a plain file stands in its place.
    ASSERT_TRUE (locations.presetsFile.getParentDirectory().getParentDirectory().createDirectory());
    // A plain file sits where the presets folder goes, so the folder cannot be made and the write
    // fails.
    ASSERT_TRUE (locations.presetsFile.getParentDirectory().replaceWithText ("in the way"));

    auto& presets = makeManager();
    saveAs ("Unstored");

    // The preset stays in the list and stays current as id 100. The message titled "Preset Not
    // Stored" names the full path of the presets file.
    EXPECT_EQ (presets.getCustomPresets().size(), 1);
    EXPECT_EQ (presets.getCurrentPresetId(), 100);
    ASSERT_EQ (dialogs->messages.size(), 1u);
    EXPECT_EQ (dialogs->messages[0].title, "Preset Not Stored");
    EXPECT_TRUE (dialogs->messages[0].text.contains (locations.presetsFile.getFullPathName()));
}

TEST (SafeWrite, ReplacesTheFileAndLeavesTheOldOneWhenItCannotWrite)
{
    // createTempFile gives a fresh name, and that name is used as a folder.
    const auto folder = juce::File::createTempFile ("ferrovox-safe-write");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("target.json");
    ASSERT_TRUE (file.replaceWithText ("old"));

    // The new text replaces the old one, and only target.json remains in the folder, so no
    // temporary file is left behind.
    EXPECT_TRUE (writeTextFileAtomically (file, juce::CharPointer_UTF8 ("new \xe2\x99\xa5")));
    EXPECT_EQ (file.loadFileAsString(), juce::String (juce::CharPointer_UTF8 ("new \xe2\x99\xa5")));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);

    // A folder as target and a path whose parent folder does not exist both return false. The
    // folder is left as it is, still holding one file.
    EXPECT_FALSE (writeTextFileAtomically (folder, "a folder is not replaced"));
    EXPECT_FALSE (writeTextFileAtomically (folder.getChildFile ("missing/target.json"), "no folder"));
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);
    folder.deleteRecursively();
}

} // namespace
} // namespace ferrovox::test
