#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ferrovox::snapshot
{

/** A reel atlas for checking the animation without the real artwork: 8 x 8 cells of 256
    pixels, cells 0 to 59 a light disc with a red pointer turned 6 degrees counter-clockwise per
    cell from twelve o'clock and the cell number in the middle, cells 60 to 63 empty. */
juce::Image makeDiagnosticAtlas();

} // namespace ferrovox::snapshot
