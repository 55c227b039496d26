#include "ProcessorFixture.h"

using namespace ferrovox;

namespace
{
struct ParameterRow
{
    const char* id;
    const char* name;
    float min, max, step, defaultValue;
    const char* defaultText;
};

// Host order, identifiers, names, plain ranges, steps, defaults and the host's text for the default.
const ParameterRow kExpected[] = {
    { "input", "Input", -12.0f, 12.0f, 0.01f, 0.0f, "0.00" },
    { "drive", "Drive", 0.0f, 1.0f, 0.01f, 0.25f, "0.25" },
    { "bias", "Bias", -0.5f, 0.5f, 0.01f, 0.0f, "0.00" },
    { "output", "Output", -24.0f, 6.0f, 0.01f, 0.0f, "0.00" },
    { "warmth", "Warmth", 0.0f, 1.0f, 0.01f, 0.5f, "0.50" },
    { "flutter", "Flutter", 0.0f, 1.0f, 0.01f, 0.03f, "0.03" },
    { "tapetype", "Tape Type", 0.0f, 2.0f, 1.0f, 0.0f, "456" },
    { "hiss", "Hiss", 0.0f, 1.0f, 0.01f, 0.05f, "0.05" },
    { "autogain", "Auto Gain", 0.0f, 1.0f, 1.0f, 1.0f, "On" },
    { "tapespeed", "Tape Speed", 0.0f, 2.0f, 1.0f, 1.0f, "15 ips" },
};
} // namespace

TEST (Parameters, TableInHostOrder)
{
    FerrovoxAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 10);

    for (int index = 0; index < 10; ++index)
    {
        const auto& row = kExpected[index];
        SCOPED_TRACE (row.id);
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getParameterID(), row.id);
        EXPECT_EQ (parameter->getName (100), row.name);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_EQ (parameter->getLabel(), "");

        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.min);
        EXPECT_FLOAT_EQ (range.end, row.max);
        EXPECT_FLOAT_EQ (range.interval, row.step);
        EXPECT_FLOAT_EQ (range.skew, 1.0f);

        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), row.defaultValue);
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (row.id)->load(), row.defaultValue);
        EXPECT_EQ (parameter->getCurrentValueAsText(), row.defaultText);
    }
}

TEST (Parameters, ClassesAndChoices)
{
    FerrovoxAudioProcessor processor;
    const auto& parameters = processor.getParameters();

    for (int index : { 0, 1, 2, 3, 4, 5, 7 })
        EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (parameters[index]), nullptr) << index;

    EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (parameters[6]), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (parameters[8]), nullptr);

    auto* speed = dynamic_cast<juce::AudioParameterChoice*> (parameters[9]);
    ASSERT_NE (speed, nullptr);
    EXPECT_EQ (speed->choices, (juce::StringArray { "7.5 ips", "15 ips", "30 ips" }));

    // Host texts away from the defaults.
    auto* input = processor.apvts.getParameter ("input");
    EXPECT_EQ (input->getText (input->convertTo0to1 (-3.5f), 100), "-3.50");
    EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (speed)->getText (speed->convertTo0to1 (2.0f), 100), "30 ips");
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

TEST (Parameters, TapeTypeAndSpeedTables)
{
    EXPECT_DOUBLE_EQ (FerrovoxAudioProcessor::kTapeParams[0].emphasisFreq, 3000.0);
    EXPECT_DOUBLE_EQ (FerrovoxAudioProcessor::kTapeParams[1].emphasisFreq, 5000.0);
    EXPECT_FLOAT_EQ (FerrovoxAudioProcessor::kTapeParams[2].emphasisAmount, 0.75f);
    EXPECT_FALSE (FerrovoxAudioProcessor::kTapeParams[1].hasHeadBump);
    EXPECT_DOUBLE_EQ (FerrovoxAudioProcessor::kTapeParams[2].headBumpFreq, 300.0);
    EXPECT_TRUE (FerrovoxAudioProcessor::kTapeParams[2].hasLowpass);
    EXPECT_DOUBLE_EQ (FerrovoxAudioProcessor::kTapeParams[2].lowpassFreq, 12000.0);

    const auto slow = speedFactorsFor (0);
    EXPECT_FLOAT_EQ (slow.hissSpeedFactor, 1.5f);
    EXPECT_FLOAT_EQ (slow.driveSpeedFactor, 1.25f);
    EXPECT_FLOAT_EQ (slow.shelfSpeedFactor, 0.6f);
    EXPECT_FLOAT_EQ (slow.flutterSpeedFactor, 1.4f);

    const auto fast = speedFactorsFor (2);
    EXPECT_FLOAT_EQ (fast.hissSpeedFactor, 0.4f);
    EXPECT_FLOAT_EQ (fast.driveSpeedFactor, 0.75f);
    EXPECT_FLOAT_EQ (fast.shelfSpeedFactor, 1.6f);
    EXPECT_FLOAT_EQ (fast.flutterSpeedFactor, 0.5f);

    // 15 ips and anything that is neither 0 nor 2 is the unity reference.
    for (int index : { 1, -1, 3, 7 })
    {
        const auto f = speedFactorsFor (index);
        EXPECT_EQ (f.hissSpeedFactor, 1.0f);
        EXPECT_EQ (f.driveSpeedFactor, 1.0f);
        EXPECT_EQ (f.shelfSpeedFactor, 1.0f);
        EXPECT_EQ (f.flutterSpeedFactor, 1.0f);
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
