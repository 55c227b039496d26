#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

/** Where everything sits on the deck, in design units of the 1400 x 1320 panel, and how the
    panel is scaled to the window and to the display's pixels. Pure functions of their inputs. */
namespace ferrovox::layout
{

inline constexpr int designWidth = 1400;
inline constexpr int designHeight = 1320;
inline constexpr int minWidth = 700, minHeight = 660;
inline constexpr int maxWidth = 1750, maxHeight = 1650;
inline constexpr double aspectRatio = (double)designWidth / (double)designHeight;

/** The content scale for a window of that width: width / 1400. */
float contentScale (int windowWidth) noexcept;

/** One display of the desktop: its total area in screen coordinates and its pixel scale. */
struct DisplayInfo
{
    juce::Rectangle<int> area;
    double scale = 1.0;
};

/** Device pixels per design unit for an editor at `editorOnScreen`: the scale of the display
    that overlaps it most (on equal overlap the later display; no overlap counts as 0), at
    least 1; 2 when there are no displays. */
float renderScale (juce::Rectangle<int> editorOnScreen, const std::vector<DisplayInfo>& displays) noexcept;

/** Device pixels per design unit for a window `windowWidth` wide on a display of that scale: the
    density at which the cached layers are rendered, so that they are copied pixel for pixel. */
float devicePixelsPerUnit (float displayScale, int windowWidth) noexcept;

/** The desktop's current displays. */
std::vector<DisplayInfo> currentDisplays();

/** The bounds of every child of the content layer. */
struct DeckBounds
{
    juce::Rectangle<int> buttonA, buttonB;
    juce::Rectangle<int> previousPreset, presetBox, nextPreset;
    juce::Rectangle<int> save, exportPreset, importPreset;
    std::array<juce::Rectangle<int>, 4> scopeModes;
    juce::Rectangle<int> leftReel, rightReel, scope, autoGain;
    juce::Rectangle<int> inputMeter, outputMeter;
    std::array<juce::Rectangle<int>, 7> knobs; // input, drive, warmth, bias, flutter, hiss, output
    std::array<juce::Rectangle<int>, 3> tapeTypes, tapeSpeeds;
};

/** The fixed bounds table. */
const DeckBounds& deckBounds();

/** Centre x of the knob at an index (input 0 to output 6); its well, readout and name sit under
    it. */
int knobCentre (size_t index) noexcept;

/** The area the faceplate image covers: the whole panel but a 10-unit margin. The cached layers
    that show the faceplate behind them cut their part out of it from this origin. */
inline const juce::Rectangle<int> faceplateArea{10, 10, 1380, 1300};

/** Centre x of a tape counter digit, 0 (thousands) to 3 (units). */
inline constexpr float counterDigitCentre (int index) noexcept { return 649.0f + 30.0f * (float)index; }

/** The LCD window of the tape counter. */
inline const juce::Rectangle<int> counterWindow{620, 453, 148, 34};

/** The band the tick repaints for the readouts under the knobs. */
inline const juce::Rectangle<int> readoutBand{196, 1152, 1008, 30};

/** The cell of one tape counter digit, 0 (thousands) to 3 (units), with its ghost and glow. */
juce::Rectangle<int> counterDigitCell (int index) noexcept;

/** The regions the tick repaints, each clipped to `layerBounds`, empty ones left out: the cells of
    the counter digits that differ between the text shown and the new one (all four when either
    is not four characters long), and the readout row when the readouts changed. Nothing else on
    the layer moves. */
std::vector<juce::Rectangle<int>> tickRepaintRegions (juce::Rectangle<int> layerBounds, const juce::String& shownCounter,
                                                      const juce::String& newCounter, bool readoutsChanged);

} // namespace ferrovox::layout
