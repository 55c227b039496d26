// The preset controls inside the whole editor window: the menu it opens with, the step buttons,
// SAVE, EXP and IMP with scripted dialogs over a scratch folder, and the A/B glide on the tick.

#include "editor/EditorProbe.h"
#include "editor/PluginEditor.h"

#include "support/GuiTestHelpers.h"
#include "support/PresetTestHelpers.h"

#include <gtest/gtest.h>

namespace ferrovox::test
{
namespace
{
// One row of a combo box's popup menu as the tests compare it: its shown text and item ID.
struct MenuLine
{
    juce::String text;
    int id = 0; ///< 0 for a heading
};

/** The lines of a combo box's menu, headings included, in order. */
std::vector<MenuLine> menuLines (juce::ComboBox& box)
{
    std::vector<MenuLine> lines;

    // Walks the root menu in display order. Headings are stored with ID 0 whatever item ID they
    // carry, so a test can tell them from selectable entries.
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
    {
        const auto& item = it.getItem();
        lines.push_back ({ item.text, item.isSectionHeader ? 0 : item.itemID });
    }

    return lines;
}

/** A processor and its editor whose presets live in a scratch folder and whose dialogs answer
    from a script. */
class EditorPresets : public PresetFixture
{
protected:
    // The base fixture is set up first because openEditor passes its processor and locations. The
    // processor is prepared at 48 kHz with 512-sample blocks before the editor is made.
    void SetUp() override
    {
        PresetFixture::SetUp();
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        openEditor();
    }

    void TearDown() override
    {
        // The editor owns the scripted dialogs that dialogs points to, so it is destroyed before
        // the base fixture's own teardown.
        editor.reset();
        PresetFixture::TearDown();
    }

    void openEditor()
    {
        // Destroys any earlier editor, then hands a newly constructed ScriptedDialogs to the new
        // one. dialogs keeps a raw pointer that is valid only while this editor lives.
        editor.reset();
        auto scripted = std::make_unique<ScriptedDialogs>();
        dialogs = scripted.get();
        editor = std::make_unique<FerrovoxAudioProcessorEditor> (processor, locations, std::move (scripted));
    }

    /** A click as the user makes it: queued, then delivered by the message loop. */
    static void click (juce::Button& button)
    {
        button.triggerClick();
        runMessageLoop();
    }

    // Index of the first lit switch among the three tape-type buttons, or -1 when none is lit.
    int litTapeType() const
    {
        for (int i = 0; i < 3; ++i)
            if (deck().tapeTypeButtons[(size_t) i].getToggleState())
                return i;
        return -1;
    }

    std::unique_ptr<FerrovoxAudioProcessorEditor> editor;
    /** The panel's controls and displays. */
    EditorProbe deck() const { return EditorProbe (*editor); }
};

TEST_F (EditorPresets, TheMenuListsTheFactoryPresetsAndShowsTheFirstWithoutApplyingIt)
{
    // drive is changed before the editor reopens, so opening on the first factory preset can be
    // shown to leave it alone. The ten rows are the heading plus one row per factory preset,
    // kPresets[i] carrying ID i + 1.
    setPlain ("drive", 0.9f);
    openEditor();

    const auto lines = menuLines (deck().presetBox);
    ASSERT_EQ (lines.size(), 10u);
    EXPECT_EQ (lines[0].text, "--- FACTORY PRESETS ---");
    EXPECT_EQ (lines[0].id, 0);

    for (size_t i = 0; i < kPresets.size(); ++i)
    {
        EXPECT_EQ (lines[i + 1].text, kPresets[i].name);
        EXPECT_EQ (lines[i + 1].id, (int) i + 1);
    }

    EXPECT_EQ (deck().presetBox.getSelectedId(), 1);
    EXPECT_EQ (deck().presetBox.getText(), "80s Warm");
    EXPECT_EQ (editor->currentPresetId(), 1);
    EXPECT_FLOAT_EQ (plain ("drive"), 0.9f);
}

TEST_F (EditorPresets, StepButtonsApplyTheirPresetInsideGesturesAndLeaveSpeedAndAutoGain)
{
    // tapespeed and autogain are moved beforehand so that any overwrite by the step would show.
    // From ID 1, the previous button wraps to the last preset, ID 9 or kPresets[8], and the next
    // button wraps back to ID 1.
    setPlain ("tapespeed", 2.0f);
    setPlain ("autogain", 1.0f);
    setPlain ("input", 6.0f);
    ParameterEventLog log (processor);

    click (deck().prevPresetButton);

    EXPECT_EQ (deck().presetBox.getSelectedId(), 9);
    EXPECT_EQ (deck().presetBox.getText(), "Bass");
    EXPECT_EQ (editor->currentPresetId(), 9);
    expectValuesNear (live(), kPresets[8].values());
    EXPECT_EQ (litTapeType(), 2);
    EXPECT_FLOAT_EQ (plain ("tapespeed"), 2.0f);
    EXPECT_FLOAT_EQ (plain ("autogain"), 1.0f);

    // Each parameter the preset writes gets one begin, one set and one end, so every write is
    // bracketed by its own gesture.
    for (const auto* id : { "drive", "warmth", "bias", "output", "flutter", "hiss", "input", "tapetype" })
        EXPECT_EQ (log.eventsFor (id), juce::StringArray ({ "begin", "set", "end" })) << id;

    click (deck().nextPresetButton);
    EXPECT_EQ (deck().presetBox.getText(), "80s Warm");
    expectValuesNear (live(), kPresets[0].values());
    EXPECT_EQ (litTapeType(), 0);
}

TEST_F (EditorPresets, ChoosingFromTheMenuAppliesOnlyANewEntry)
{
    // The first choice of ID 5 applies kPresets[4]. Choosing the same ID again is not a new entry,
    // so the hand-set drive of 0.9 survives.
    deck().presetBox.setSelectedId (5, juce::sendNotificationSync);
    expectValuesNear (live(), kPresets[4].values());
    EXPECT_EQ (editor->currentPresetId(), 5);

    setPlain ("drive", 0.9f);
    deck().presetBox.setSelectedId (5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plain ("drive"), 0.9f);
}

TEST_F (EditorPresets, SaveAddsAHeartEntryAndWritesThePresetsFile)
{
    setPlain ("drive", 0.42f);
    // The typed name is stored trimmed, as "Night Bus". The menu grows from 10 to 12 rows: a
    // heading at row 10, then the new entry at row 11 with ID 100, which becomes the selection.
    dialogs->typedName = "  Night Bus ";

    click (deck().saveButton);

    ASSERT_EQ (dialogs->nameRequests.size(), 1u);
    EXPECT_EQ (dialogs->nameRequests[0].title, "Save Preset");
    EXPECT_TRUE (dialogs->messages.empty());

    const auto lines = menuLines (deck().presetBox);
    ASSERT_EQ (lines.size(), 12u);
    EXPECT_EQ (lines[10].text, "--- MY PRESETS ---");
    EXPECT_EQ (lines[11].text, juce::String (juce::CharPointer_UTF8 ("\xe2\x99\xa5 Night Bus")));
    EXPECT_EQ (lines[11].id, 100);
    EXPECT_EQ (deck().presetBox.getSelectedId(), 100);

    ASSERT_TRUE (locations.presetsFile.existsAsFile());
    // The file holds a JSON object whose "presets" array has one object per custom preset, with
    // its name and parameter values.
    const auto json = juce::JSON::parse (locations.presetsFile);
    const auto* saved = json.getProperty ("presets", {}).getArray();
    ASSERT_NE (saved, nullptr);
    ASSERT_EQ (saved->size(), 1);
    EXPECT_EQ ((*saved)[0].getProperty ("name", {}).toString(), "Night Bus");
    EXPECT_NEAR ((double) (*saved)[0].getProperty ("drive", {}), 0.42, 1.0e-6);

    // The next editor loads it, still opening on the first factory preset.
    openEditor();
    EXPECT_EQ (menuLines (deck().presetBox).size(), 12u);
    EXPECT_EQ (deck().presetBox.getSelectedId(), 1);
}

TEST_F (EditorPresets, ExportWritesTheShownPresetAndImportAddsItSelected)
{
    // Exports the preset chosen as ID 5. The scripted dialog answers with patch for both the
    // export and the import, so the import reads back exactly what was written.
    deck().presetBox.setSelectedId (5, juce::sendNotificationSync);
    const auto patch = locations.documentsFolder.getChildFile ("lofi.tapepatch");
    dialogs->chosenFile = patch;

    click (deck().exportButton);

    ASSERT_EQ (dialogs->fileRequests.size(), 1u);
    // The suggested file sits in the documents folder and is named from "Vintage Lo-Fi" with the
    // space replaced by an underscore.
    EXPECT_EQ (dialogs->fileRequests[0].initialFile,
               locations.documentsFolder.getChildFile ("Vintage_Lo-Fi.tapepatch"));
    ASSERT_TRUE (patch.existsAsFile());

    click (deck().importButton);

    ASSERT_EQ (dialogs->fileRequests.size(), 2u);
    ASSERT_FALSE (dialogs->messages.empty());
    EXPECT_EQ (dialogs->messages.back().title, "Import Successful");
    // The imported entry is named from the file's content, not from "lofi", and takes ID 100 as
    // the first custom preset.
    EXPECT_EQ (deck().presetBox.getSelectedId(), 100);
    EXPECT_EQ (deck().presetBox.getText(), juce::String (juce::CharPointer_UTF8 ("\xe2\x99\xa5 Vintage Lo-Fi")));
    EXPECT_EQ (deck().presets.getCustomPresets()[0].values, kPresets[4].values());
}

TEST_F (EditorPresets, BGlidesToTheFirstFactoryPresetOverTenTicksAndAGlidesBack)
{
    // The clicks run their handlers directly: the message loop would also run the editor's timer,
    // and this test counts the ticks itself.
    setPlain ("drive", 0.7f);
    setPlain ("output", -6.0f);
    setPlain ("input", 3.0f);
    setPlain ("flutter", 0.5f);
    setPlain ("tapetype", 1.0f);
    const auto before = live();

    deck().buttonB.onClick();

    // B selects the first factory preset. Flutter and the tape type (from 1 to 0) jump at once,
    // while drive keeps 0.7 until the ticks move it.
    EXPECT_TRUE (deck().buttonB.getToggleState());
    EXPECT_FALSE (deck().buttonA.getToggleState());
    EXPECT_EQ (deck().presetBox.getText(), "80s Warm");
    EXPECT_FLOAT_EQ (plain ("flutter"), kPresets[0].flutter);
    EXPECT_FLOAT_EQ (plain ("tapetype"), 0.0f);
    EXPECT_EQ (litTapeType(), 0);
    EXPECT_FLOAT_EQ (plain ("drive"), 0.7f);

    for (int tick = 1; tick <= 10; ++tick)
    {
        editor->tick();
        if (tick == 5)
        {
            // Halfway through the ten ticks, output has gone from -6 to -3 dB.
            EXPECT_NEAR (plain ("output"), -3.0f, 0.01f);
        }
    }

    expectValuesNear (live(), kPresets[0].values(), 1.0e-4f);
    EXPECT_FALSE (deck().presets.getABCompare().isMorphing());

    // A glides every value back to the snapshot taken before B, and the lit tape type returns to
    // index 1.
    deck().buttonA.onClick();
    for (int tick = 1; tick <= 10; ++tick)
        editor->tick();

    expectValuesNear (live(), before, 1.0e-4f);
    EXPECT_TRUE (deck().buttonA.getToggleState());
    EXPECT_EQ (litTapeType(), 1);
}
} // namespace
} // namespace ferrovox::test
