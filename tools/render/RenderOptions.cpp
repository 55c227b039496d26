/*
 * Turns the render tool's command line into RenderOptions and typed parameter texts into plain
 * floats. parseArguments walks the arguments once, taking each flag's value through needValue and
 * collecting everything else as positional names. Combinations and the count of names are checked
 * only after the loop. parsePlainValue tries a switch's shown step names from kStepNames before
 * falling back to a decimal number, so for those parameters the shown text wins over a step
 * number.
 */
#include "RenderOptions.h"

#include "engine/TapeParameters.h"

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
           "Runs IN through Ferrovox and writes OUT. IN is any mono or stereo audio file libsndfile\n"
           "reads (WAV in any encoding, RF64, W64, AIFF, AIFF-C, FLAC, Ogg Vorbis, Opus, MP3, CAF, ...);\n"
           "OUT is FLAC for .flac, AIFF for .aif, .aiff or .aifc, else WAV (RF64 past 4 GiB). A - for\n"
           "IN reads standard input, a - for OUT writes WAV to standard output.\n"
           "\n"
           "  --set id=value   set a parameter to a plain value (repeatable): input and output in dB,\n"
           "                   drive, bias, warmth, flutter, hiss as on the knobs, tapetype 456, 499,\n"
           "                   911 (or 0..2), tapespeed 7.5, 15, 30 with or without \" ips\" (or 0..2),\n"
           "                   autogain off/on (or 0/1)\n"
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
    // Only digits after trimming are accepted, so a sign, a decimal point or inner spaces are
    // refused, and so is an empty text.
    std::optional<int> parseInt (const juce::String& text)
    {
        const auto trimmed = text.trim();
        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789"))
            return std::nullopt;

        // Nine digits at most keep getIntValue inside int: 999,999,999 is below 2,147,483,647.
        if (trimmed.length() > 9)
            return std::nullopt;

        return trimmed.getIntValue();
    }
} // namespace

namespace
{
    /** The texts the plug-in shows for each step of a switch or choice, in step order. */
    struct StepNames
    {
        const char* id;
        std::vector<const char*> names;
        const char* shown;
    };

    // A name's index in `names` is the value returned for it, so "on" for auto gain gives 1;
    // `shown` is only quoted in error messages.
    const StepNames kStepNames[] = {
        { ParamId::tapeType, { kTapeTypeNames.begin(), kTapeTypeNames.end() }, "456, 499, 911 or 0, 1, 2" },
        { ParamId::tapeSpeed, { "7.5", "15", "30" }, "7.5, 15, 30 (ips) or 0, 1, 2" },
        { ParamId::autoGain, { "off", "on" }, "off, on or 0, 1" },
    };
} // namespace

std::optional<float> parsePlainValue (const juce::String& id, const juce::String& text, juce::String* problem)
{
    // Lowercasing lets "ON" or "Off" match the step names.
    auto trimmed = text.trim().toLowerCase();
    const StepNames* steps = nullptr;
    for (const auto& row : kStepNames)
        if (id == row.id)
            steps = &row;

    // Example: "15 ips" becomes "15", matches index 1 and returns 1.0; "2" matches no name, falls
    // through to number parsing and returns 2.0.
    if (steps != nullptr)
    {
        // The texts the plug-in shows come first: "15" is 15 ips, not step 15.
        if (id == ParamId::tapeSpeed && trimmed.endsWith ("ips"))
            trimmed = trimmed.dropLastCharacters (3).trimEnd();
        // "true" and "false" are mapped to the names of steps 1 and 0.
        if (id == ParamId::autoGain && (trimmed == "true" || trimmed == "false"))
            trimmed = trimmed == "true" ? "on" : "off";

        // Matching is exact: "7.50" is not "7.5", parses as the number 7.5, and is then refused
        // because it is not whole.
        for (size_t step = 0; step < steps->names.size(); ++step)
            if (trimmed == steps->names[step])
                return (float) step;
    }

    // The reason is stored only when the caller passed somewhere to put it.
    const auto refuse = [&] (const juce::String& why) -> std::optional<float> {
        if (problem != nullptr)
            *problem = why;
        return std::nullopt;
    };

    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    // errno is cleared first so that ERANGE can only come from this strtod call.
    errno = 0;
    // An empty text skips strtod and is refused on the next line.
    const double value = trimmed.isEmpty() ? 0.0 : std::strtod (utf8.c_str(), &end);

    // This refuses trailing text such as "3db", out-of-range magnitudes, and the "inf" and "nan"
    // that strtod would otherwise accept.
    if (trimmed.isEmpty() || end == utf8.c_str() || *end != '\0' || errno == ERANGE || ! std::isfinite (value))
        return refuse (steps != nullptr ? "value for '" + id + "' must be " + steps->shown + ", not '" + text + "'"
                                        : "value for '" + id + "' is not a number: '" + text + "'");

    // A step between two steps is not rounded to either.
    if (steps != nullptr && value != std::floor (value))
        return refuse ("value for '" + id + "' must be " + steps->shown + ", not '" + text + "'");

    // No range check is done here, so "-1" for tape type comes back as -1; applySettings clamps it
    // to the parameter's range with a warning.
    return (float) value;
}

// Arguments are taken in order: later --state, --preset, --preset-file, --block or --bits replace
// earlier ones, and --set entries accumulate.
std::optional<RenderOptions> parseArguments (const juce::StringArray& args, juce::String& error)
{
    RenderOptions options;
    juce::StringArray positional;

    // The index is advanced past the value so the loop skips it; any next argument is taken as the
    // value, so "--preset --raw" names a preset "--raw".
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

        // --help returns at once and ignores everything after it; errors in earlier arguments have
        // already returned.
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

            // The split is at the first '=', so the value may itself contain '='; the id is
            // trimmed, and the value is trimmed later by parsePlainValue.
            options.settings.push_back ({ value->upToFirstOccurrenceOf ("=", false, false).trim(),
                                          value->fromFirstOccurrenceOf ("=", false, false) });
        }
        else if (arg == "--state" || arg == "--preset" || arg == "--preset-file")
        {
            const auto value = needValue (i, arg);
            if (! value)
                return std::nullopt;

            if (value->isEmpty())
            {
                error = arg + (arg == "--preset" ? " needs a preset name" : " needs a file name") + ", not an empty one";
                return std::nullopt;
            }

            (arg == "--state" ? options.stateFile : arg == "--preset" ? options.presetName : options.presetFile) = *value;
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
            // This bounds the block size to 1 through 65536.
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
            // A lone "-" lands here because the option test needs more than one character; it
            // stands for standard input or standard output.
            positional.add (arg);
        }
    }

    // This check runs after the loop, so the two flags conflict in either order.
    if (options.presetName.isNotEmpty() && options.presetFile.isNotEmpty())
    {
        error = "--preset and --preset-file cannot be combined";
        return std::nullopt;
    }

    // --list-presets skips the positional check, so any names given with it are ignored.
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

    // The output is always the last positional name: the only one with --demo, the second one
    // otherwise.
    options.output = positional[expected - 1];
    return options;
}

} // namespace ferrovox::render
