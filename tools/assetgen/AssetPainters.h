#pragma once

#include <juce_graphics/juce_graphics.h>

/** The painters of the panel artwork, one per embedded image. Each returns a new image of the
    exact size and format its placement on the panel expects, and draws the same pixels on
    every call.
*/
namespace kestrune::assetgen
{
/** The deck window's plate, 2520 x 968 RGB at two pixels per panel unit: dark brushed metal
    with the two reel recesses and the small windows of the centre section. */
juce::Image paintDeckPanel();

/** The faceplate's anodized aluminium, 1600 x 1600 RGB; shown flipped upside down, so its
    lighter corner, at the bottom left here, ends up at the top left of the panel. */
juce::Image paintAnodizedPlate();

/** The side rail, 420 x 1600 ARGB: brushed steel over columns 121 to 298, transparent elsewhere. */
juce::Image paintSideRail();

/** A silver slotted screw head, 166 x 166 ARGB on a transparent ground, lit from the front so
    that it may be drawn at any rotation. */
juce::Image paintScrew();

/** The reel animation atlas, 2048 x 2048 ARGB: 8 x 8 cells of 256, cell k the reel turned
    6 k degrees counter-clockwise, cells 60 to 63 empty. */
juce::Image paintReelAtlas();

/** The meter plate, 1200 x 300 ARGB: parchment face, dark frame, rounded transparent corners
    and a screw head in each corner. */
juce::Image paintMeterPlate();

/** The product badge, 377 x 238 ARGB. */
juce::Image paintProductLogo();
} // namespace kestrune::assetgen
