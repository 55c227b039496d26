#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** Drawing steps of the static deck, shared by the faceplate's layers. Coordinates are design
    units; angles are radians clockwise from twelve o'clock. */
namespace kestrune
{

/** Brushed texture of vertical lines: one 1-unit column per unit from area.x while below its right
    edge, at the truncated x, white or black by the next boolean of a generator seeded with
    `seed`, always with the given alpha. */
void drawBrushedColumns (juce::Graphics&, juce::Rectangle<float> area, juce::int64 seed, juce::uint8 alpha);

/** Brushed texture of horizontal lines: a 1-unit row every `step` units from area.y while below
    its bottom edge, toned as drawBrushedColumns. */
void drawBrushedRows (juce::Graphics&, juce::Rectangle<float> area, int step, juce::int64 seed, juce::uint8 alpha);

/** A gradient from `colour` at y = fromY to transparent black at y = toY, filled over `area`. */
void fillShadeBand (juce::Graphics&, juce::Rectangle<float> area, juce::Colour colour, float fromY, float toY);

/** Strokes an arc of radius r about (cx, cy) from `from` to `to` (mitred joints, butt ends). */
void strokeArc (juce::Graphics&, float cx, float cy, float r, float from, float to, float width, juce::Colour);

/** A 9-unit brushed-aluminium frame around `area`, whose inner corners have radius `corner`;
    its texture is seeded from the area's position. */
void drawBrushedBezel (juce::Graphics&, juce::Rectangle<float> area, float corner);

/** The metal rim of a reel recess centred at (cx, 405), lit from the upper left, with its soft
    shadow. */
void drawReelRim (juce::Graphics&, float cx);

/** The guide rollers either side of the head block: centres and radius. */
inline constexpr float guideRollerY = 578.0f, guideRollerRadius = 12.0f;
inline constexpr std::array<float, 2> guideRollerXs{575.0f, 805.0f};

/** The middle of the head block and the rollers, and the centres of the reels' recesses. */
inline constexpr float deckCentreX = 690.0f;
inline constexpr std::array<juce::Point<float>, 2> reelCentres{juce::Point<float> (363.0f, 405.0f),
                                                               juce::Point<float> (1027.0f, 405.0f)};

/** A short length of tape from (x1, 611) up to the centre of the guide roller at x2. */
void drawTapeStrand (juce::Graphics&, float x1, float x2);

/** A guide roller centred at (x, guideRollerY). */
void drawGuideRoller (juce::Graphics&, float x);

/** The centre line of the tape from reel to reel: from under the left reel's edge round the
    lower side of both guide rollers and across the tops of the heads (y 592). */
juce::Path tapePath();

/** The recessed window of a VU meter around `well`, the meter's bounds, which it fills with
    opaque paint (corner radius 8). */
void drawMeterWindow (juce::Graphics&, juce::Rectangle<float> well);

} // namespace kestrune
