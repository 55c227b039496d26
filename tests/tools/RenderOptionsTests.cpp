// The renderer's command line: the values --set takes and the options that need a value.

#include "tools/render/RenderOptions.h"

#include "engine/PluginProcessor.h"

#include <gtest/gtest.h>

using namespace ferrovox::render;

TEST (RenderOptions, SwitchesAndChoicesTakeTheTextsThePluginShowsAndWholeNumbersOnly)
{
    const struct
    {
        const char* id;
        const char* text;
        std::optional<float> value;
    } cases[] = {
        { "tapetype", "456", 0.0f },   { "tapetype", "499", 1.0f },   { "tapetype", " 911 ", 2.0f },
        { "tapetype", "1", 1.0f },     { "tapetype", "1.5", {} },     { "tapetype", "abc", {} },
        { "tapespeed", "7.5", 0.0f },  { "tapespeed", "15", 1.0f },   { "tapespeed", "30 ips", 2.0f },
        { "tapespeed", "15IPS", 1.0f }, { "tapespeed", "2", 2.0f },   { "tapespeed", "0.5", {} },
        { "autogain", "on", 1.0f },    { "autogain", "Off", 0.0f },   { "autogain", "true", 1.0f },
        { "autogain", "1", 1.0f },     { "autogain", "0.5", {} },     { "autogain", "", {} },
        { "drive", "0.35", 0.35f },    { "drive", "1e-1", 0.1f },     { "input", "-6.5", -6.5f },
        { "drive", "on", {} },         { "output", "nan", {} },       { "output", "", {} },
    };

    for (const auto& c : cases)
    {
        juce::String problem;
        const auto value = parsePlainValue (c.id, c.text, &problem);
        EXPECT_EQ (value, c.value) << c.id << "=" << c.text;
        // The problem text is empty exactly when a value comes back, so every refusal carries a
        // message and every success carries none.
        EXPECT_EQ (problem.isEmpty(), c.value.has_value()) << c.id << "=" << c.text << ": " << problem;
    }

    juce::String problem;
    parsePlainValue ("tapetype", "1.5", &problem);
    // The whole message is compared, so any change to its wording has to be made here as well.
    EXPECT_EQ (problem, "value for 'tapetype' must be 456, 499, 911 or 0, 1, 2, not '1.5'");
    parsePlainValue ("drive", "lots", &problem);
    EXPECT_EQ (problem, "value for 'drive' is not a number: 'lots'");

    // Whatever the plug-in shows for a step reads back as that step.
    FerrovoxAudioProcessor processor;
    for (const char* id : { "tapetype", "tapespeed", "autogain" })
    {
        auto* parameter = processor.apvts.getParameter (id);
        const auto& range = parameter->getNormalisableRange();
        // Walks every whole step from the range's start to its end. Each step is converted to the
        // text the plug-in displays and must parse straight back to the same step.
        for (auto step = range.start; step <= range.end; step += 1.0f)
        {
            const auto shown = parameter->getText (parameter->convertTo0to1 (step), 32);
            EXPECT_EQ (parsePlainValue (id, shown), step) << id << " shows \"" << shown << "\"";
        }
    }
}

TEST (RenderOptions, FileAndPresetOptionsRefuseAnEmptyValue)
{
    for (const char* option : { "--state", "--preset", "--preset-file" })
    {
        juce::String error;
        // The empty string is the value given to the option, followed by valid input and output
        // names, so the empty value is the only thing wrong.
        EXPECT_FALSE (parseArguments ({ option, "", "in.wav", "out.wav" }, error)) << option;
        EXPECT_TRUE (error.startsWith (juce::String (option) + " needs a")) << error;
        EXPECT_TRUE (error.endsWith ("not an empty one")) << error;
    }

    juce::String error;
    // A non-empty state name with "-" for both input and output must parse without error.
    EXPECT_TRUE (parseArguments ({ "--state", "s.xml", "-", "-" }, error)) << error;
}
