// The preset menu's items and stepping, and applying presets to the processor's parameters.

#include "support/PresetTestHelpers.h"

#include "presets/PresetMenu.h"
#include "presets/PresetParameters.h"

namespace ferrovox::test
{
namespace
{
// Builds count presets named "User 0" to "User count-1", each with default values.
CustomPresetList userPresets (int count)
{
    CustomPresetList list;
    for (int i = 0; i < count; ++i)
        list.add ({ "User " + juce::String (i), {} });
    return list;
}

TEST (PresetMenu, FactoryHeadingAndNineItemsWithoutUserPresets)
{
    // An empty list gives the heading plus nine factory items, with ids 1 to 9 in row order at
    // positions 1 to 9.
    const auto menu = buildPresetMenu ({});
    ASSERT_EQ (menu.size(), 10u);
    EXPECT_TRUE (menu[0].isHeading());
    EXPECT_EQ (menu[0].text, "--- FACTORY PRESETS ---");

    const juce::StringArray names { "80s Warm", "Hot Tape", "Clean Color", "Heavy Sat", "Vintage Lo-Fi",
                                    "Vocals", "Instrumentals", "Synths", "Bass" };
    for (int i = 0; i < names.size(); ++i)
    {
        // Position i + 1 skips the heading at 0. The menu is indexed with size_t, hence the cast.
        EXPECT_EQ (menu[(size_t) i + 1].id, i + 1);
        EXPECT_EQ (menu[(size_t) i + 1].text, names[i]);
    }
}

TEST (PresetMenu, UserPresetsFollowTheirHeadingWithHeartsAndIdsFrom100)
{
    // Three user presets give 10 factory entries, then the heading at position 10, then three
    // items: 14 in all. The user items have ids 100, 101 and 102 and a heart and space before
    // their names.
    const auto menu = buildPresetMenu (userPresets (3));
    ASSERT_EQ (menu.size(), 14u);
    EXPECT_TRUE (menu[10].isHeading());
    EXPECT_EQ (menu[10].text, "--- MY PRESETS ---");

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (menu[(size_t) i + 11].id, 100 + i);
        EXPECT_EQ (menu[(size_t) i + 11].text, juce::String (juce::CharPointer_UTF8 ("\xe2\x99\xa5 User ")) + juce::String (i));
    }
}

// neighbouringPresetId steps over headings and wraps at both ends. A selection that is 0 or absent
// from the menu steps to the first item going forward and to the last going back: with three user
// presets, 57 forward gives 1 and 57 back gives 102. With no user presets, 100 is also absent.
TEST (PresetMenu, SteppingWrapsAndCrossesBetweenFactoryAndUserPresets)
{
    struct Case
    {
        int userCount, selected;
        bool forward;
        int expected;
    };

    const Case cases[] = {
        { 0, 1, false, 9 },    // "80s Warm" back to "Bass"
        { 0, 9, true, 1 },     // "Bass" on to "80s Warm"
        { 0, 5, true, 6 },     { 0, 5, false, 4 },
        { 3, 9, true, 100 },   // into the user presets
        { 3, 102, true, 1 },   // from the last user preset round to the first factory one
        { 3, 1, false, 102 },  { 3, 100, false, 9 },
        { 0, 0, false, 9 },    // nothing selected
        { 0, 0, true, 1 },
        { 3, 57, true, 1 },    // not in the menu
        { 3, 57, false, 102 }, { 0, 100, true, 1 },
    };

    for (const auto& c : cases)
    {
        const auto menu = buildPresetMenu (userPresets (c.userCount));
        const auto actual = neighbouringPresetId (menu, c.selected, c.forward);
        EXPECT_EQ (actual, c.expected) << c.userCount << " user presets, " << (c.forward ? "next" : "previous")
                                       << " from " << c.selected;
    }

    // A menu with no items has no neighbour in either direction, so the result is kNoPresetId.
    EXPECT_EQ (neighbouringPresetId ({}, 1, true), kNoPresetId);
    EXPECT_EQ (neighbouringPresetId ({}, 1, false), kNoPresetId);
}

//==============================================================================
using ApplyPreset = PresetFixture;

// The expected values are in the order drive, warmth, bias, output, flutter, hiss, input and tape
// type. Speed and auto gain are moved first, so keeping their values shows the preset leaves them
// alone.
TEST_F (ApplyPreset, BassSetsTapeType911AndLeavesSpeedAndAutoGain)
{
    auto& presets = makeManager();
    setPlain ("tapespeed", 2.0f);
    setPlain ("autogain", 0.0f);

    ASSERT_TRUE (presets.applyPreset (9));

    EXPECT_EQ (presets.getCurrentPresetId(), 9);
    expectValuesNear (live(), { 0.32f, 0.95f, 0.13f, -1.5f, 0.01f, 0.01f, 0.0f, 2 });
    EXPECT_EQ (plain ("tapespeed"), 2.0f);
    EXPECT_EQ (plain ("autogain"), 0.0f);
}

TEST_F (ApplyPreset, EveryFactoryPresetSetsInputToZeroAndItsOwnRow)
{
    auto& presets = makeManager();
    for (int id = 1; id <= 9; ++id)
    {
        // Input is moved off zero before every preset, so each preset's reset of input to 0 is
        // seen.
        setPlain ("input", 7.5f);
        ASSERT_TRUE (presets.applyPreset (id));
        EXPECT_EQ (plain ("input"), 0.0f) << id;
        // Preset id n is row n - 1 of kPresets.
        expectValuesNear (live(), kPresets[(size_t) id - 1].values());
    }
}

TEST_F (ApplyPreset, EachWriteIsOneGestureInPresetOrderAndNothingElseIsTouched)
{
    auto& presets = makeManager();
    // The log records every begin, set and end for the processor's parameters from here on.
    ParameterEventLog log (processor);
    presets.applyPreset (4);

    juce::StringArray expected;
    // Each of the eight parameters is bracketed by its own begin and end, in this order. No event
    // appears for any other parameter, such as tape speed or auto gain.
    for (const auto* id : { "drive", "warmth", "bias", "output", "flutter", "hiss", "input", "tapetype" })
        expected.addArray ({ juce::String ("begin ") + id, juce::String ("set ") + id, juce::String ("end ") + id });
    EXPECT_EQ (log.events, expected);
}

TEST_F (ApplyPreset, AnIdThatNamesNoPresetOnlyBecomesCurrent)
{
    auto& presets = makeManager();
    ParameterEventLog log (processor);

    // With no user presets loaded, 100 names nothing, just like 0, 10, 99 and -3. Each id is
    // refused, yet it still becomes the current id, and no parameter event is logged.
    for (const int id : { 0, 10, 99, 100, -3 })
    {
        EXPECT_FALSE (presets.applyPreset (id));
        EXPECT_EQ (presets.getCurrentPresetId(), id);
    }
    EXPECT_TRUE (log.events.isEmpty());
}

TEST_F (ApplyPreset, UserPresetsApplyTheirInputAndOutOfRangeValuesAreClamped)
{
    juce::File file (locations.presetsFile);
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (R"({"presets":[{"name":"Wild","drive":3,"warmth":0.4,"bias":-9,
        "output":-4,"flutter":0.2,"hiss":0.1,"input":-3.5,"tapetype":7}]})"));

    auto& presets = makeManager();
    ASSERT_TRUE (presets.applyPreset (100));
    // Drive 3 is clamped to 1.0, bias -9 to -0.5 and tape type 7 to 2. Output -4 and input -3.5
    // lie within their ranges and stay as written.
    expectValuesNear (live(), { 1.0f, 0.4f, -0.5f, -4.0f, 0.2f, 0.1f, -3.5f, 2 });
}

TEST_F (ApplyPreset, StepButtonsApplyTheNeighbouringPreset)
{
    auto& presets = makeManager();
    // Stepping back from 1 wraps to 9, Bass, whose tape type is 2.
    ASSERT_TRUE (presets.stepPreset (1, false));
    EXPECT_EQ (presets.getCurrentPresetId(), 9);
    EXPECT_EQ (plain ("tapetype"), 2.0f);

    // Stepping forward from 9 wraps round to 1 when there are no user presets.
    ASSERT_TRUE (presets.stepPreset (9, true));
    EXPECT_EQ (presets.getCurrentPresetId(), 1);
    expectValuesNear (live(), kPresets[0].values());
}

} // namespace
} // namespace ferrovox::test
