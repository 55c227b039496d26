#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace ferrovox::render
{

/** One `--set id=value` request, with the value as typed. */
struct ParameterSetting
{
    juce::String id;
    juce::String valueText;
};

struct RenderOptions
{
    std::vector<ParameterSetting> settings;
    juce::String stateFile;
    juce::String presetName;
    juce::String presetFile;
    bool listPresets = false;
    int blockSize = 512;
    bool raw = false;
    int bits = 32;
    bool demo = false;
    bool help = false;
    juce::String input;
    juce::String output;
};

/** Parses the command line (without the program name). On failure returns nothing and puts a
    one-line reason into `error`. */
std::optional<RenderOptions> parseArguments (const juce::StringArray& args, juce::String& error);

/** Parses a plain parameter value: a decimal number; for tape type, tape speed and auto gain
    also the texts the plug-in shows ("456"/"499"/"911"; "7.5"/"15"/"30" with or without
    " ips"; "off"/"on", and "false"/"true"), which come before numbers, and for them only whole
    numbers. Returns nothing, with a one-line reason in `problem`, for anything else. */
std::optional<float> parsePlainValue (const juce::String& id, const juce::String& text, juce::String* problem = nullptr);

juce::String usage();

} // namespace ferrovox::render
