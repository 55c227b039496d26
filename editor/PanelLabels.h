#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

/** The panel's layer under and over the controls: the faceplate copy, the logo, the tape counter,
    the knob readouts and names, the engraved legends, the version mark and the screws. Everything
    is drawn in design units of the 1400 x 1320 panel from the values passed in. */
namespace kestrune
{

/** Draws one line of text with `tracking` extra units between characters, in the context's
    current font and colour, centred horizontally and vertically in `area` (an over-wide line
    overflows both sides equally). Only centred justification is supported. */
void drawTrackedLine (juce::Graphics&, const juce::String& text, juce::Rectangle<float> area, juce::Justification,
                      float tracking);

/** An empty LCD glass window: dark gradient, top shade, blue backlight, glare, a faint bottom
    highlight and a blue rim. */
void drawLcdWindow (juce::Graphics&, juce::Rectangle<float> area, float cornerSize);

/** The counter's four digits: the whole part modulo 10000, zero-padded. */
juce::String counterText (double tapeCounter);

/** A dB knob's readout, e.g. "-6.0 dB". */
juce::String decibelReadout (float plainValue);

/** A percent knob's readout from the normalised value, e.g. "25%". */
juce::String percentReadout (float normalisedValue);

/** The fixed slot angle of a screw at that centre, in radians. */
float screwAngle (float cx, float cy) noexcept;

/** The names under the knobs, in knob order. */
extern const std::array<const char*, 7> kKnobNames;

/** What the layer under the controls shows. */
struct PanelContent
{
    const juce::Image* faceplate = nullptr;
    const juce::Image* productLogo = nullptr;
    double tapeCounter = 0.0;
    std::array<juce::String, 7> readouts; // in knob order
};

/** Everything under the controls, in painting order. */
void paintPanelContent (juce::Graphics&, const PanelContent&);

/** The tape counter's LCD window with its ghost digits, glow and digits. */
void paintTapeCounter (juce::Graphics&, double tapeCounter);

/** The screws over the controls; nothing without a valid screw image. */
void paintPanelScrews (juce::Graphics&, const juce::Image& screw);

/** A screw over the controls: its centre and its diameter in design units. Its head and shadow
    cover a circle of 0.55 diameters round a point (1, 2) units below and right of the centre. */
struct PanelScrew
{
    juce::Point<float> centre;
    float diameter;
};

/** Every screw that paintPanelScrews draws. */
const std::vector<PanelScrew>& panelScrews();

/** The box of the version text in the control panel's lower right corner. */
inline const juce::Rectangle<float> versionArea{1206.0f, 1286.0f, 80.0f, 11.0f};

/** One screw of diameter d centred at (cx, cy), with its shadow. */
void drawScrew (juce::Graphics&, const juce::Image& screw, float cx, float cy, float d);

} // namespace kestrune
