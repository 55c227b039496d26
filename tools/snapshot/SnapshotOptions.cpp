/*
 * Turns command-line arguments into SnapshotOptions. It starts from the given defaults and
 * overwrites fields in argument order. It stops at the first bad argument and returns the options
 * read so far with an error message. Flags take no value, a word without a leading dash becomes
 * the subject, and every other dash argument takes the next argument as its value. Numbers,
 * colours, crops, sizes and signal names are checked; other text values are stored as given.
 */
#include "SnapshotOptions.h"

namespace ferrovox::snapshot
{

namespace
{
    bool parseNumber (const juce::String& text, double& result)
    {
        const auto trimmed = text.trim();

        // Accepts only digits, signs, points and exponent letters, so a word like "abc" is refused
        // rather than read as 0. How those characters are arranged is not checked.
        if (trimmed.isEmpty() || !trimmed.containsOnly ("0123456789.-+eE"))
            return false;

        result = trimmed.getDoubleValue();
        return true;
    }

    bool parseColour (const juce::String& text, juce::Colour& result)
    {
        // "none" gives a fully transparent background.
        if (text == "none")
        {
            result = juce::Colours::transparentBlack;
            return true;
        }

        // Leading '#' characters and a "0x" prefix are both removed, so "#1b1c21", "0x1b1c21" and
        // "1b1c21" all give the same colour.
        auto hex = text.trimCharactersAtStart ("#");

        if (hex.startsWithIgnoreCase ("0x"))
            hex = hex.substring (2);

        if ((hex.length() != 6 && hex.length() != 8) || !hex.containsOnly ("0123456789abcdefABCDEF"))
            return false;

        const auto argb = (juce::uint32)hex.getHexValue64();
        // Six digits get an opaque alpha of ff. Eight digits are read as AARRGGBB, so "801b1c21"
        // has an alpha of 0x80.
        result = juce::Colour (hex.length() == 6 ? (0xff000000u | argb) : argb);
        return true;
    }
} // namespace

juce::StringArray scopeSignals() { return {"none", "silence", "sine", "mono", "stereo", "noise"}; }

ParsedOptions parseOptions (const juce::StringArray& arguments, SnapshotOptions defaults)
{
    ParsedOptions parsed{std::move (defaults), {}};
    auto& options = parsed.options;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        if (argument == "--help" || argument == "-h")
        {
            options.help = true;
            continue;
        }

        if (argument == "--list")
        {
            options.list = true;
            continue;
        }

        if (argument == "--bare")
        {
            options.bare = true;
            continue;
        }

        // Both flags set the same field, so the later one wins.
        if (argument == "--on" || argument == "--off")
        {
            options.on = argument == "--on";
            continue;
        }

        // A second bare word is an error rather than a replacement. A value that begins with a
        // dash never reaches this point, because it is taken as a value below.
        if (!argument.startsWith ("-"))
        {
            if (options.subject.isNotEmpty())
                return {options, "more than one subject: " + options.subject + " and " + argument};

            options.subject = argument;
            continue;
        }

        // A value-taking option as the last argument is reported as missing its value.
        if (i + 1 >= arguments.size())
            return {options, argument + " needs a value"};

        // The pre-increment uses up the value, so the loop does not read it again as an argument.
        // A value may start with '-', as in "--angle -1".
        const auto valueText = arguments[++i];
        double number = 0.0;
        const auto needNumber = [&]() -> bool { return parseNumber (valueText, number); };
        const auto bad = [&]() { return ParsedOptions{options, "bad value for " + argument + ": " + valueText}; };

        if (argument == "--output" || argument == "-o")
            options.output = valueText;
        else if (argument == "--gallery")
            options.galleryDirectory = valueText;
        else if (argument == "--text")
            options.text = valueText;
        else if (argument == "--atlas")
            options.atlas = valueText;
        else if (argument == "--signal")
        {
            if (!scopeSignals().contains (valueText))
                return bad();

            options.signal = valueText;
        }
        else if (argument == "--background")
        {
            if (!parseColour (valueText, options.background))
                return bad();
        }
        else if (argument == "--crop")
        {
            // A crop needs exactly four numbers. Its width and height must be positive, while x
            // and y may be negative.
            const auto parts = juce::StringArray::fromTokens (valueText, ",", {});
            double v[4]{};

            if (parts.size() != 4 || !parseNumber (parts[0], v[0]) || !parseNumber (parts[1], v[1])
                || !parseNumber (parts[2], v[2]) || !parseNumber (parts[3], v[3]) || v[2] <= 0.0 || v[3] <= 0.0)
                return bad();

            options.crop = {(float)v[0], (float)v[1], (float)v[2], (float)v[3]};
        }
        else if (argument == "--size")
        {
            // Splits only on a lowercase 'x': "700x660" gives 700 and 660, and fractional sizes
            // are rounded. "700X660" is refused.
            const auto parts = juce::StringArray::fromTokens (valueText, "x", {});
            double w = 0.0, h = 0.0;

            if (parts.size() != 2 || !parseNumber (parts[0], w) || !parseNumber (parts[1], h) || w < 1.0 || h < 1.0)
                return bad();

            options.width = juce::roundToInt (w);
            options.height = juce::roundToInt (h);
        }
        else if (!needNumber())
            return bad();
        else if (argument == "--scale" && number >= 0.25 && number <= 8.0)
            options.scale = (float)number;
        else if (argument == "--padding" && number >= 0.0 && number <= 200.0)
            options.padding = juce::roundToInt (number);
        else if (argument == "--value" && number >= 0.0 && number <= 1.0)
            options.value = number;
        else if (argument == "--seconds" && number >= 0.0 && number <= 60.0)
            options.seconds = number;
        else if (argument == "--angle")
            options.angle = (float)number;
        else if (argument == "--radius" && number >= 0.0)
            options.cornerRadius = (float)number;
        else if (argument == "--font-size" && number > 0.0)
            options.fontSize = (float)number;
        else if (argument == "--level" && number >= -100.0 && number <= 100.0)
            options.level = (float)number;
        else if (argument == "--mode" && number >= -100.0 && number <= 100.0 && number == (double)(int)number)
            options.mode = (int)number;
        else if (argument == "--scale" || argument == "--padding" || argument == "--value" || argument == "--radius"
                 || argument == "--font-size" || argument == "--level" || argument == "--mode"
                 || argument == "--seconds")
            return bad();
        else
            return {options, "unknown option " + argument};
    }

    return parsed;
}

juce::String usage()
{
    // The usage text only describes the options; the defaults it names are set in SnapshotOptions
    // and in each subject.
    return "usage: ferrovox-snapshot <subject> [options] -o <file.png>\n"
           "       ferrovox-snapshot --gallery <folder>\n"
           "       ferrovox-snapshot --list\n"
           "\n"
           "  -o, --output <file>     PNG file to write\n"
           "  --gallery <folder>      write every subject in each of its states into the folder\n"
           "  --size <W>x<H>          component size in design units (default: the subject's own)\n"
           "  --scale <s>             device pixels per design unit, 0.25 to 8 (default 2)\n"
           "  --padding <n>           design units of background around the component (default 8)\n"
           "  --background <colour>   RRGGBB, AARRGGBB or none (default 1b1c21)\n"
           "  --value <v>             knob position, 0 to 1\n"
           "  --on, --off             switch and step button state\n"
           "  --angle <radians>       reel rotation\n"
           "  --atlas <file|diagnostic>  reel atlas: a PNG file, a numbered test atlas, or the embedded one\n"
           "  --text <label>          button label\n"
           "  --radius <r>            button corner radius\n"
           "  --font-size <n>         button label size\n"
           "  --level <dB>            meter level, -20 to +3 on the scale (--on lights the clip lamp)\n"
           "  --mode <n>              scope view: 0 SCOPE, 1 PHASE, 2 CORR, 3 XY\n"
           "  --signal <name>         scope and editor feed: none, silence, sine, mono, stereo (phase-shifted) or noise\n"
           "  --seconds <s>           editor: seconds of the signal fed while the editor ticks, 0 to 60\n"
           "  --bare                  faceplate and meter without the embedded images\n"
           "  --crop <x,y,w,h>        write only this part, in design units from the component's corner\n";
}

} // namespace ferrovox::snapshot
