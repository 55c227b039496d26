#include "support/ProcessorFixture.h"
#include "support/StateBlocks.h"

using namespace ferrovox;

TEST (Parameters, ASavedSessionComesBackShowingWhatWasSet)
{
    // Plain values as a session stores them (the ends of each range, in-between steps, values a
    // damaged or hand-edited session holds), and the text the host shows after restoring them.
    struct Case
    {
        const char* id;
        float stored;
        const char* shown;
    };

    const Case cases[] = {
        { "input", -12.0f, "-12.00" },  { "input", 3.5f, "3.50" },     { "input", 40.0f, "12.00" },
        { "drive", 1.0f, "1.00" },      { "drive", 0.333f, "0.33" },   { "bias", -0.5f, "-0.50" },
        { "bias", 0.5f, "0.50" },       { "output", -24.0f, "-24.00" }, { "output", 6.0f, "6.00" },
        { "warmth", 0.0f, "0.00" },     { "flutter", 1.0f, "1.00" },   { "hiss", 0.0f, "0.00" },
        { "tapetype", 0.0f, "456" },    { "tapetype", 1.0f, "499" },   { "tapetype", 2.0f, "911" },
        { "autogain", 0.0f, "Off" },    { "autogain", 1.0f, "On" },    { "tapespeed", 0.0f, "7.5 ips" },
        { "tapespeed", 1.0f, "15 ips" }, { "tapespeed", 2.0f, "30 ips" },
    };

    for (const auto& c : cases)
    {
        FerrovoxAudioProcessor processor;
        const auto block = test::makeStateBlock ({ { c.id, c.stored } });
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (processor.apvts.getParameter (c.id)->getCurrentValueAsText(), c.shown)
            << c.id << " stored as " << c.stored;
    }
}

TEST (Parameters, EveryShownTextReadsBackAsTheSameValue)
{
    // What a host does when the user types the text it shows: the value must not move.
    FerrovoxAudioProcessor processor;
    juce::StringArray ids;

    for (auto* p : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
        ASSERT_NE (parameter, nullptr);
        EXPECT_FALSE (ids.contains (parameter->getParameterID())) << "two parameters share an identifier";
        ids.add (parameter->getParameterID());
        EXPECT_TRUE (parameter->getName (100).isNotEmpty());
        EXPECT_EQ (parameter->getVersionHint(), 1) << parameter->getParameterID();

        // Automation lanes are linear: half way up the lane is half way through the range.
        const auto& range = parameter->getNormalisableRange();
        EXPECT_NEAR (range.convertFrom0to1 (0.5f), 0.5f * (range.start + range.end), range.interval * 0.5f + 1.0e-6f)
            << parameter->getParameterID();

        for (const float normalised : { 0.0f, 0.1f, 0.25f, 0.5f, 0.77f, 1.0f, parameter->getDefaultValue() })
        {
            const auto text = parameter->getText (normalised, 100);
            const auto readBack = parameter->getValueForText (text);
            EXPECT_EQ (parameter->getText (readBack, 100), text) << parameter->getParameterID() << " at " << normalised;
            EXPECT_NEAR (parameter->convertFrom0to1 (readBack), parameter->convertFrom0to1 (normalised),
                         parameter->getNormalisableRange().interval * 0.5f + 1.0e-6f)
                << parameter->getParameterID() << " at " << normalised;
        }
    }

    EXPECT_EQ (ids.size(), 10);
}

TEST (Parameters, SwitchesAreSteppedForHosts)
{
    // Hosts draw stepped lanes and menus from the number of steps; Auto Gain is a two-state
    // switch, the others show their names.
    FerrovoxAudioProcessor processor;
    const auto steps = [&] (const char* id) { return processor.apvts.getParameter (id)->getNumSteps(); };

    EXPECT_EQ (steps ("tapetype"), 3);
    EXPECT_EQ (steps ("tapespeed"), 3);
    EXPECT_EQ (steps ("autogain"), 2);
    EXPECT_TRUE (processor.apvts.getParameter ("autogain")->isBoolean());
    EXPECT_TRUE (processor.apvts.getParameter ("tapespeed")->isDiscrete());
    EXPECT_EQ (processor.apvts.getParameter ("tapespeed")->getAllValueStrings(),
               (juce::StringArray { "7.5 ips", "15 ips", "30 ips" }));
    EXPECT_FALSE (processor.apvts.getParameter ("drive")->isDiscrete());
}

TEST (Parameters, TapeTypeShowsAndReadsTheFormulationNames)
{
    FerrovoxAudioProcessor processor;
    auto* type = processor.apvts.getParameter ("tapetype");

    // Shown as the formulation, stored as the index.
    const char* const names[] = { "456", "499", "911" };
    for (int index = 0; index < 3; ++index)
    {
        const float normalised = type->convertTo0to1 ((float) index);
        EXPECT_EQ (type->getText (normalised, 100), names[index]);
        EXPECT_EQ (type->getValueForText (names[index]), normalised);

        type->setValueNotifyingHost (normalised);
        EXPECT_EQ (type->getCurrentValueAsText(), names[index]);
        EXPECT_EQ (processor.apvts.getRawParameterValue ("tapetype")->load(), (float) index);
    }

    struct Typed
    {
        const char* text;
        int index;
    };

    // What hosts and users type: names with stray spaces, the bare index of older sessions and
    // scripts; anything else falls back to the default type instead of an arbitrary end.
    const Typed typed[] = { { " 911 ", 2 }, { "499\n", 1 }, { "0", 0 }, { "1", 1 }, { "2", 2 },
                            { "3", 0 },     { "45", 0 },     { "-1", 0 }, { "", 0 }, { "tape", 0 } };
    for (const auto& t : typed)
        EXPECT_EQ (type->getValueForText (t.text), type->convertTo0to1 ((float) t.index)) << "'" << t.text << "'";
}

TEST (Parameters, ASpeedIndexOutsideTheThreeRunsAsFifteenInchesPerSecond)
{
    // The tape types' and speeds' constants are checked by the sound they make (the bit-exact
    // comparison with the reference chain, the hiss level per speed); here only the fallback.
    for (int index : { 1, -1, 3, 7 })
    {
        const auto f = speedFactorsFor (index);
        EXPECT_EQ (f.hissSpeedFactor, 1.0f) << index;
        EXPECT_EQ (f.driveSpeedFactor, 1.0f) << index;
        EXPECT_EQ (f.shelfSpeedFactor, 1.0f) << index;
        EXPECT_EQ (f.flutterSpeedFactor, 1.0f) << index;
    }
}

TEST (Processor, HostFacingAnswers)
{
    FerrovoxAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Ferrovox");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
}

TEST (Processor, OnlyMatchingMonoOrStereoLayouts)
{
    FerrovoxAudioProcessor processor;
    using Set = juce::AudioChannelSet;

    struct Case
    {
        Set in, out;
        bool accepted;
    };

    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::disabled(), Set::disabled(), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}
