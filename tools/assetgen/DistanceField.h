#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace kestrune::assetgen
{
/** Signed distances to the edge of a shape, one per pixel: negative inside, positive outside,
    in pixels. Built from a rendered mask, so any path, stroke or outline can be bevelled and
    lit by the painters.
*/
class DistanceField
{
public:
    /** The field of the shape that covers more than half of each pixel of `mask` (its alpha). */
    explicit DistanceField (const juce::Image& mask);

    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }

    /** Distance at a pixel; positions outside the mask count as far outside the shape. */
    float at (int x, int y) const noexcept;

    /** Distance between pixel centres, interpolated bilinearly. */
    float sample (float x, float y) const noexcept;

private:
    int width, height;
    std::vector<float> distances;
};
} // namespace kestrune::assetgen
