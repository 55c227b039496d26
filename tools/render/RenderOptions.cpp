#include "RenderOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace ferrovox::render
{

juce::String usage()
{
    return "usage: ferrovox-render [--set id=value]... [--state FILE] [--preset NAME | --preset-file FILE]\n"
           "                      [--block N] [--raw] [--bits 16|24|32] IN OUT\n"
           "       ferrovox-render [options] --demo OUT\n"
           "       ferrovox-render --list-presets\n"
           "\n"
           "Runs IN (WAV, AIFF or FLAC, mono or stereo) through Ferrovox and writes OUT as WAV.\n"
           "\n"
           "  --set id=value   set a parameter to a plain value (repeatable): input and output in dB,\n"
           "                   drive, bias, warmth, flutter, hiss as on the knobs, tapetype 0..2,\n"
           "                   tapespeed 0..2 (7.5, 15, 30 ips), autogain 0/1 or off/on\n"
           "  --state FILE     load a saved plug-in state first (--set values apply on top)\n"
           "  --preset NAME    apply a factory or user preset (after --state, before --set)\n"
           "  --preset-file F  apply the preset in a .tapepatch file instead\n"
           "  --list-presets   print the factory and user preset names and exit\n"
           "  --block N        block size handed to the processor (default 512)\n"
           "  --raw            write the processed stream as it comes out, latency included\n"
           "  --bits B         16, 24 or 32 (32-bit float, the default)\n"
           "  --demo           render the built-in demo signal instead of an input file\n";
}

namespace
{
    std::optional<int> parseInt (const juce::String& text)
    {
        const auto trimmed = text.trim();
        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789"))
            return std::nullopt;

        if (trimmed.length() > 9)
            return std::nullopt;

        return trimmed.getIntValue();
    }
} // namespace

std::optional<float> parsePlainValue (const juce::String& id, const juce::String& text)
{
    const auto trimmed = text.trim().toLowerCase();

    if (id == "autogain")
    {
        if (trimmed == "on" || trimmed == "true")
            return 1.0f;
        if (trimmed == "off" || trimmed == "false")
            return 0.0f;
    }

    if (trimmed.isEmpty())
        return std::nullopt;

    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod (utf8.c_str(), &end);

    if (end == utf8.c_str() || *end != '\0' || errno == ERANGE || ! std::isfinite (value))
        return std::nullopt;

    return (float) value;
}

std::optional<RenderOptions> parseArguments (const juce::StringArray& args, juce::String& error)
{
    RenderOptions options;
    juce::StringArray positional;

    auto needValue = [&] (int& index, const juce::String& flag) -> std::optional<juce::String> {
        if (index + 1 >= args.size())
        {
            error = flag + " needs a value";
            return std::nullopt;
        }
        return args[++index];
    };

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        if (arg == "--help" || arg == "-h")
        {
            options.help = true;
            return options;
        }

        if (arg == "--set")
        {
            const auto value = needValue (i, arg);
            if (! value)
                return std::nullopt;

            if (! value->contains ("="))
            {
                error = "--set expects id=value, got '" + *value + "'";
                return std::nullopt;
            }

            options.settings.push_back ({ value->upToFirstOccurrenceOf ("=", false, false).trim(),
                                          value->fromFirstOccurrenceOf ("=", false, false) });
        }
        else if (arg == "--state")
        {
            const auto value = needValue (i, arg);
            if (! value)
                return std::nullopt;
            options.stateFile = *value;
        }
        else if (arg == "--preset" || arg == "--preset-file")
        {
            const auto value = needValue (i, arg);
            if (! value)
                return std::nullopt;
            (arg == "--preset" ? options.presetName : options.presetFile) = *value;
        }
        else if (arg == "--list-presets")
        {
            options.listPresets = true;
        }
        else if (arg == "--block")
        {
            const auto value = needValue (i, arg);
            if (! value)
                return std::nullopt;

            const auto block = parseInt (*value);
            if (! block || *block < 1 || *block > 65536)
            {
                error = "--block expects a whole number from 1 to 65536, got '" + *value + "'";
                return std::nullopt;
            }
            options.blockSize = *block;
        }
        else if (arg == "--bits")
        {
            const auto value = needValue (i, arg);
            if (! value)
                return std::nullopt;

            const auto bits = parseInt (*value);
            if (! bits || (*bits != 16 && *bits != 24 && *bits != 32))
            {
                error = "--bits expects 16, 24 or 32, got '" + *value + "'";
                return std::nullopt;
            }
            options.bits = *bits;
        }
        else if (arg == "--raw")
        {
            options.raw = true;
        }
        else if (arg == "--demo")
        {
            options.demo = true;
        }
        else if (arg.startsWith ("-") && arg.length() > 1)
        {
            error = "unknown option '" + arg + "'";
            return std::nullopt;
        }
        else
        {
            positional.add (arg);
        }
    }

    if (options.presetName.isNotEmpty() && options.presetFile.isNotEmpty())
    {
        error = "--preset and --preset-file cannot be combined";
        return std::nullopt;
    }

    if (options.listPresets)
        return options;

    const int expected = options.demo ? 1 : 2;
    if (positional.size() != expected)
    {
        error = options.demo ? "--demo expects one output file" : "expected an input and an output file";
        return std::nullopt;
    }

    if (! options.demo)
        options.input = positional[0];

    options.output = positional[expected - 1];
    return options;
}

} // namespace ferrovox::render
