// The preset controls on real components: the menu box, the step buttons, SAVE/EXP and the A/B
// switches with their lamps and the tape type switches.

#include "support/PresetTestHelpers.h"

#include "displays/TransportSwitch.h"
#include "editor/PresetControls.h"

namespace ferrovox::test
{
namespace
{
// Builds a PresetControls over real widgets before every test; repaints counts how often the
// controls call their repaint callback.
class PresetControlsTest : public PresetFixture
{
protected:
    void SetUp() override
    {
        PresetFixture::SetUp();
        // Runs after the base SetUp, because buildControls relies on what PresetFixture has
        // prepared.
        buildControls();
    }

    void TearDown() override
    {
        // Destroys the controls before the base TearDown, since they hold a reference to *manager.
        controls.reset();
        PresetFixture::TearDown();
    }

    /** What an editor does at construction: load, wire, build the menu. */
    void buildControls()
    {
        // Drops any earlier controls first, so that a second call (as in the saved-preset test)
        // replaces them rather than leaving two sets wired to the same widgets.
        controls.reset();
        makeManager();
        controls = std::make_unique<PresetControls> (
            *manager,
            PresetControls::Controls { box, buttonA, buttonB, { &tapeTypes[0], &tapeTypes[1], &tapeTypes[2] } },
            [this] { ++repaints; });
        // Only changes sent with a notification reach presetChosen; setSelectedId with
        // dontSendNotification changes the shown entry without applying it.
        box.onChange = [this] { controls->presetChosen (box.getSelectedId()); };
        // A starts lit and B dark, set without notifications so that no callback fires during
        // setup.
        buttonA.setToggleState (true, juce::dontSendNotification);
        buttonB.setToggleState (false, juce::dontSendNotification);
        controls->rebuildPresetCombo();
    }

    // Returns the index of the single lit switch, -1 when none is lit and 99 when more than one
    // is; for example, only switch 2 lit gives 2, while switches 0 and 2 lit give 99.
    int litTapeType() const
    {
        int lit = -1;
        for (int i = 0; i < 3; ++i)
            if (tapeTypes[(size_t) i].getToggleState())
                lit = lit == -1 ? i : 99;
        return lit;
    }

    juce::ComboBox box;
    TransportSwitch buttonA, buttonB;
    std::array<TransportSwitch, 3> tapeTypes;
    std::unique_ptr<PresetControls> controls;
    int repaints = 0;
};

TEST_F (PresetControlsTest, TheMenuOpensOnTheFirstFactoryPresetWithoutApplyingIt)
{
    EXPECT_EQ (box.getNumItems(), 9);
    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_EQ (box.getText(), "80s Warm");
    // Item index 8 is the ninth entry, id 9.
    EXPECT_EQ (box.getItemText (8), "Bass");
    EXPECT_EQ (plain ("drive"), 0.25f); // still the default
}

TEST_F (PresetControlsTest, ChoosingBassLights911AndRePickingTheShownEntryDoesNothing)
{
    // Sent synchronously, so onChange applies the preset before the next line.
    box.setSelectedId (9, juce::sendNotificationSync);
    EXPECT_EQ (plain ("tapetype"), 2.0f);
    EXPECT_EQ (litTapeType(), 2);
    EXPECT_EQ (manager->getCurrentPresetId(), 9);

    // Selecting the entry already shown must produce no parameter events at all.
    ParameterEventLog log (processor);
    box.setSelectedId (9, juce::sendNotificationSync);
    EXPECT_TRUE (log.events.isEmpty());
}

TEST_F (PresetControlsTest, StepButtonsWrapAndShowTheirPreset)
{
    // From id 1, a step of -1 wraps to the last entry, 9; a step of +1 from 9 wraps back to 1.
    controls->stepPreset (-1);
    EXPECT_EQ (box.getSelectedId(), 9);
    EXPECT_EQ (litTapeType(), 2);

    controls->stepPreset (1);
    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_EQ (litTapeType(), 0);
    expectValuesNear (live(), kPresets[0].values());
}

TEST_F (PresetControlsTest, ASavedPresetAppearsWithItsHeartAndIsSelected)
{
    for (const auto* name : { "One", "Two", "Three" })
        saveAs (name);

    // Each save triggers one repaint callback, so three saves give 3.
    EXPECT_EQ (repaints, 3);
    // 9 factory entries plus 3 saved ones; the third saved preset gets id 102.
    EXPECT_EQ (box.getNumItems(), 12);
    EXPECT_EQ (box.getSelectedId(), 102);
    EXPECT_EQ (box.getText(), juce::String (juce::CharPointer_UTF8 ("\xe2\x99\xa5 Three")));

    // Saved presets follow the factory ones in stepping order: +1 from the last saved entry wraps
    // to 1, and -1 from 1 wraps to 102.
    controls->stepPreset (1);
    EXPECT_EQ (box.getSelectedId(), 1);
    controls->stepPreset (-1);
    EXPECT_EQ (box.getSelectedId(), 102);

    // A new editor finds them in the file.
    buildControls();
    // The fresh controls read the three saved presets back but open on the first factory entry.
    EXPECT_EQ (box.getNumItems(), 12);
    EXPECT_EQ (box.getSelectedId(), 1);
}

TEST_F (PresetControlsTest, ExportTakesThePresetShownInTheMenu)
{
    // With id 0 nothing is shown, so export answers with a message instead of a file request.
    box.setSelectedId (0, juce::dontSendNotification);
    controls->doExport();
    ASSERT_EQ (dialogs->messages.size(), 1u);
    EXPECT_EQ (dialogs->messages[0].title, "Export Preset");

    box.setSelectedId (5, juce::dontSendNotification);
    controls->doExport();
    ASSERT_EQ (dialogs->fileRequests.size(), 1u);
    EXPECT_EQ (dialogs->fileRequests[0].initialFile.getFileName(), "Vintage_Lo-Fi.tapepatch");
}

TEST_F (PresetControlsTest, ABSwitchesMoveTheLampsAndTheMenuSelection)
{
    box.setSelectedId (9, juce::sendNotificationSync); // A: "Bass"

    // Switching to B loads B's slot, which holds the first factory preset at this point: id 1,
    // tape type 0.
    controls->startABSwitch (1);
    EXPECT_TRUE (buttonB.getToggleState());
    EXPECT_FALSE (buttonA.getToggleState());
    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_EQ (litTapeType(), 0);

    controls->startABSwitch (1); // the lit switch
    EXPECT_TRUE (buttonB.getToggleState());

    for (int i = 0; i < 10; ++i)
        controls->advanceABGlide();
    controls->startABSwitch (0);
    EXPECT_TRUE (buttonA.getToggleState());
    EXPECT_FALSE (buttonB.getToggleState());
    EXPECT_EQ (box.getSelectedId(), 9);
    EXPECT_EQ (litTapeType(), 2);

    // With nothing shown in the menu, a round trip through B and back to A restores that empty
    // menu instead of selecting an entry.
    box.setSelectedId (0, juce::dontSendNotification);
    manager->applyPreset (0);
    controls->startABSwitch (1);
    controls->startABSwitch (0);
    EXPECT_EQ (box.getSelectedId(), 0);
    EXPECT_EQ (box.getText(), "");
}

} // namespace
} // namespace ferrovox::test
