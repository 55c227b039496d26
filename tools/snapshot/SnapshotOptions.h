#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace ferrovox::snapshot
{

/** Everything a snapshot can be asked for on the command line. A subject reads the fields that
    apply to it and ignores the rest; sizes of 0 mean the subject's own default size. */
struct SnapshotOptions
{
    juce::String subject;
    juce::String output;
    juce::String galleryDirectory;
    int width = 0;
    int height = 0;
    float scale = 2.0f;
    int padding = 8;
    juce::Colour background{0xff1b1c21};

    double value = 0.5;          // knob: proportion of the range, 0 to 1
    bool on = false;             // switches and step buttons
    float angle = 0.0f;          // reel rotation in radians
    juce::String text;           // button label; empty for the subject's default
    float cornerRadius = -1.0f;  // negative for the subject's default
    float fontSize = -1.0f;      // negative for the subject's default
    juce::String atlas;          // reel: a PNG file, "diagnostic", or empty for the embedded atlas
    float level = -20.0f;        // meter: dB VU
    int mode = 0;                // scope: 0 SCOPE, 1 PHASE, 2 CORR, 3 XY (others show as CORR)
    juce::String signal;         // scope and editor: what the processor was fed (see scopeSignals())
    double seconds = 0.0;        // editor: how long the processor is fed while the editor ticks
    bool bare = false;           // faceplate and meter: without the embedded images
    juce::Rectangle<float> crop; // design units from the component's top-left; empty for all of it

    bool list = false;
    bool help = false;
};

/** The result of reading the command line: the options, or a message saying what was wrong. */
struct ParsedOptions
{
    SnapshotOptions options;
    juce::String error;
};

/** The signals the scope subject can feed its processor with, before it is drawn. */
juce::StringArray scopeSignals();

/** Reads arguments of the form `--name value` and bare flags; later arguments override earlier
    ones, so a gallery entry can be the defaults followed by its own arguments. */
ParsedOptions parseOptions (const juce::StringArray& arguments, SnapshotOptions defaults = {});

/** The usage text, listing the options. */
juce::String usage();

} // namespace ferrovox::snapshot
