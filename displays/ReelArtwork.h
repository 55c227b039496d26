#pragma once

#include "displays/NoiseField.h"
#include "displays/ShadingMath.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace kestrune
{

/** The face of a tape reel, painted pixel by pixel from its geometry: a brushed aluminium
    flange with three windows onto the brown tape pack, a rolled rim, a hub with three screws,
    and the bore with the spindle's clamp, lit by the house light from the upper left.

    The reel lives in a square cell of 256 units with its centre in the middle, and everything
    on it is three-fold symmetric, so a third of a turn shows the same picture. The same
    painter draws the embedded animation atlas (256-pixel cells) and the frames the reels show
    at the display's own density, so both are the same artwork at different sizes.
*/
class ReelArtwork
{
public:
    /** The side of the square the reel is designed in, in units. */
    static constexpr float cellSize = 256.0f;

    /** The radius of the flange, the reel's outer edge, in cell units. */
    static constexpr float flangeRadius = 125.0f;

    /** How a painted frame treats the flange's round outer edge. */
    enum class Edge
    {
        smoothed, ///< faded out over one pixel, transparent outside
        solid     ///< the flange carried on for two pixels past its edge (for drawing through a round clip)
    };

    /** The reel's colour (premultiplied) at offset `s` from its centre in cell units, turned by
        `turn` radians counter-clockwise on screen. Edges are smoothed over `pixel` cell units:
        the size of one pixel of the picture being painted. */
    shading::Rgba shade (shading::Vec2 s, float turn, float pixel, Edge edge = Edge::smoothed) const;

    /** One frame of `size` x `size` pixels, the reel turned by `turn`, one sample per pixel
        painted over `background` (RGB, `size` x `size`; black where it is missing or smaller).
        The flange's edge is solid (Edge::solid): draw the frame through a circle of the
        flange's radius. Stops early, returning a null image, when `shouldStop` says so. */
    juce::Image paintFrame (int size, float turn, const juce::Image& background,
                            const std::function<bool()>& shouldStop = {}) const;

    /** Paints the flange's round edge, smoothed, over `image` (RGB): the reel `size` pixels wide
        with its top-left corner at `origin`. Only the pixels within two of the edge change. The
        edge looks the same at every turn of the reel. */
    void paintEdge (juce::Image& image, int size, juce::Point<int> origin) const;

private:
    shading::Rgba flange (shading::Vec2 s, shading::Vec2 q, float turn, float r, float pixel) const;
    shading::Rgba hub (shading::Rgba c, shading::Vec2 s, shading::Vec2 q, float turn, float r, float pixel) const;
    shading::Rgba packOrGap (shading::Vec2 s, float turn, float r, float pixel) const;

    const shading::NoiseField spin{60}, windings{61}, speckle{62};
};

} // namespace kestrune
