// A/B compare: capturing the live settings, the instant and the gliding parameters, and the
// host gestures around them.

#include "support/PresetTestHelpers.h"

namespace ferrovox::test
{
namespace
{
class ABCompareTest : public PresetFixture
{
protected:
    void SetUp() override
    {
        PresetFixture::SetUp();
        makeManager();
    }

    // Writes all eight stored values in plain units; the tape type goes in as a float index.
    void setLive (const PresetValues& v)
    {
        setPlain ("drive", v.drive);
        setPlain ("warmth", v.warmth);
        setPlain ("bias", v.bias);
        setPlain ("output", v.output);
        setPlain ("flutter", v.flutter);
        setPlain ("hiss", v.hiss);
        setPlain ("input", v.input);
        setPlain ("tapetype", (float) v.tapeType);
    }

    // Counts only the calls that report the glide still running, so the call that reports the end
    // adds nothing.
    int glideToEnd()
    {
        int ticks = 0;
        while (manager->advanceMorph())
            ++ticks;
        return ticks;
    }

    const PresetValues mine { 0.7f, 0.1f, -0.2f, -9.0f, 0.4f, 0.5f, 5.0f, 1 };

    /** The continuous parameters keep their values on a 0.01 grid. */
    static constexpr float snap = 0.0051f;
};

TEST_F (ABCompareTest, FirstBStoresTheLiveSettingsInAAndGlidesToTheFirstFactoryPreset)
{
    setLive (mine);
    // Id 0 means no preset, and slot A records it as such below.
    manager->applyPreset (0); // the menu shows nothing

    ASSERT_TRUE (manager->startABSwitch (1));
    EXPECT_EQ (manager->getABCompare().getActiveSlot(), 1);
    EXPECT_EQ (manager->getCurrentPresetId(), 1);

    // Flutter, hiss and tape type jump; the rest has not moved yet.
    EXPECT_NEAR (plain ("flutter"), 0.02f, 1e-6f);
    EXPECT_NEAR (plain ("hiss"), 0.03f, 1e-6f);
    EXPECT_EQ (plain ("tapetype"), 0.0f);
    EXPECT_NEAR (plain ("drive"), mine.drive, 1e-6f);

    // The glide takes ten ticks, and after them every value equals the first factory preset's.
    EXPECT_EQ (glideToEnd(), 10);
    expectValuesNear (live(), kPresets[0].values());
    EXPECT_FALSE (manager->getABCompare().isMorphing());

    const auto& a = manager->getABCompare().getSlot (0);
    expectValuesNear (a.values, mine);
    EXPECT_EQ (a.presetId, 0);

    // And back to what was live.
    ASSERT_TRUE (manager->startABSwitch (0));
    EXPECT_EQ (manager->getCurrentPresetId(), 0);
    EXPECT_EQ (glideToEnd(), 10);
    expectValuesNear (live(), mine);
}

TEST_F (ABCompareTest, ClickingTheLitSwitchChangesNoParameterButRefreshesItsSlot)
{
    setLive (mine);
    ParameterEventLog log (processor);

    // Slot 0 is already active, so the call reports false and no glide starts.
    EXPECT_FALSE (manager->startABSwitch (0));
    EXPECT_FALSE (manager->advanceMorph());
    EXPECT_TRUE (log.events.isEmpty());
    expectValuesNear (manager->getABCompare().getSlot (0).values, mine);
    EXPECT_EQ (manager->getCurrentPresetId(), 1);
}

TEST_F (ABCompareTest, AnAppliedPresetLandsInTheActiveSlot)
{
    manager->startABSwitch (1);
    glideToEnd();
    manager->applyPreset (4);
    setPlain ("drive", 0.9f); // a knob change after the preset survives the switch too

    manager->startABSwitch (0);
    const auto& b = manager->getABCompare().getSlot (1);
    EXPECT_EQ (b.presetId, 4);
    EXPECT_NEAR (b.values.drive, 0.9f, 1e-6f);
    EXPECT_NEAR (b.values.output, -3.5f, 1e-5f);
}

TEST_F (ABCompareTest, ADriveMoveDuringTheGlideIsOverwrittenUntilItEnds)
{
    setLive (mine);
    manager->startABSwitch (1);
    for (int i = 0; i < 3; ++i)
        manager->advanceMorph();

    // This move lands mid-glide, so the next tick overwrites it with the glide's own value at
    // progress 0.4, the fourth of ten ticks.
    setPlain ("drive", 0.95f);
    manager->advanceMorph();
    const float m = ABCompare::smoothstep (0.4f);
    EXPECT_NEAR (plain ("drive"), mine.drive + (0.2f - mine.drive) * m, snap);

    glideToEnd();
    EXPECT_NEAR (plain ("drive"), 0.2f, 1e-6f);
    // Once the glide has ended, knob moves stay and advanceMorph does nothing.
    setPlain ("drive", 0.95f);
    EXPECT_FALSE (manager->advanceMorph());
    EXPECT_NEAR (plain ("drive"), 0.95f, 1e-6f);
}

TEST_F (ABCompareTest, ASwitchDuringAGlideStoresTheHalfGlidedValuesAndGlidesFromThem)
{
    setLive (mine);
    manager->startABSwitch (1);
    for (int i = 0; i < 5; ++i)
        manager->advanceMorph();
    const auto halfway = live();
    // After 5 of 10 ticks the progress is 0.5 and smoothstep (0.5) is 0.5, so the output sits
    // halfway between −9 and 0 dB: −4.5.
    EXPECT_NEAR (halfway.output, (mine.output + 0.0f) / 2.0f, 1e-4f);

    ASSERT_TRUE (manager->startABSwitch (0));
    expectValuesNear (manager->getABCompare().getSlot (1).values, halfway);

    manager->advanceMorph();
    // The new glide restarts from the half-glided values, so its first tick is at progress 0.1 and
    // nine ticks remain.
    const float m = ABCompare::smoothstep (0.1f);
    EXPECT_NEAR (plain ("output"), halfway.output + (mine.output - halfway.output) * m, snap);
    EXPECT_EQ (glideToEnd(), 9);
    expectValuesNear (live(), mine);
}

TEST_F (ABCompareTest, OutputFromMinus6To0PassesMinus3AtTheFifthTick)
{
    setPlain ("output", 0.0f);
    manager->startABSwitch (1); // A holds 0 dB now, B still "80s Warm" at 0 dB
    glideToEnd();
    setPlain ("output", -6.0f);
    manager->startABSwitch (0); // B holds -6 dB, gliding to A at 0 dB

    // These follow −6 + 6 × (3t² − 2t³) with t = tick / 10: t = 0.1 gives 0.028, so −5.832, and t
    // = 0.5 gives −3.
    const float expected[] = { -5.832f, -5.376f, -4.704f, -3.888f, -3.0f };
    for (int tick = 0; tick < 5; ++tick)
    {
        manager->advanceMorph();
        EXPECT_NEAR (plain ("output"), expected[tick], snap) << "tick " << tick + 1;
    }
    EXPECT_NEAR (manager->getABCompare().getMorphProgress(), 0.5f, 0.0f);
}

TEST_F (ABCompareTest, TheGlideIsOneGesturePerParameterAndInstantValuesHaveTheirOwn)
{
    setLive (mine);
    ParameterEventLog log (processor);
    manager->startABSwitch (1);
    glideToEnd();

    // Instant parameters jump in a single set inside their own gesture.
    for (const auto* id : { "flutter", "hiss", "tapetype" })
        EXPECT_EQ (log.eventsFor (id), juce::StringArray ({ "begin", "set", "end" })) << id;

    juce::StringArray gliding { "begin" };
    for (int i = 0; i < 10; ++i)
        gliding.add ("set");
    gliding.add ("end");
    for (const auto* id : { "drive", "warmth", "bias", "output", "input" })
        EXPECT_EQ (log.eventsFor (id), gliding) << id;

    // Parameters that presets do not hold see no events at all.
    EXPECT_TRUE (log.eventsFor ("tapespeed").isEmpty());
    EXPECT_TRUE (log.eventsFor ("autogain").isEmpty());
}

TEST_F (ABCompareTest, ASwitchMidGlideKeepsOneGestureAndClosingEndsIt)
{
    ParameterEventLog log (processor);
    setLive (mine);
    log.events.clear();
    manager->startABSwitch (1);
    manager->advanceMorph();
    manager->startABSwitch (0);
    manager->advanceMorph();
    manager.reset(); // the editor closes mid-glide

    const auto drive = log.eventsFor ("drive");
    // One gesture spans both glides, with a set for each tick. Destroying the manager sends the
    // end.
    EXPECT_EQ (drive.joinIntoString (" "), "begin set set end");
}

} // namespace
} // namespace ferrovox::test
