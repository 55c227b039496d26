#pragma once

#include "displays/ShadingMath.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace kestrune::assetgen
{
// The painters shade with the same helpers as the plug-in's own procedural artwork.
using namespace kestrune::shading;

/** A picture in floating point (premultiplied RGBA, 0..1 per channel) that painters shade
    pixel by pixel and then hand over as an 8-bit juce::Image.
*/
class ArtCanvas
{
public:
    /** A fully transparent canvas. */
    ArtCanvas (int width, int height);

    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }

    Rgba& at (int x, int y) noexcept { return pixels[(size_t)(y * width + x)]; }
    const Rgba& at (int x, int y) const noexcept { return pixels[(size_t)(y * width + x)]; }

    /** Replaces every pixel with `shader (x, y)` evaluated at the pixel's centre, averaged over
        `samples` x `samples` evenly spread points when `samples` is above 1. */
    template <typename Shader> void shade (Shader&& shader, int samples = 1)
    {
        const auto inv = 1.0f / (float)samples;
        const auto weight = inv * inv;

        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                Rgba sum;

                for (int sy = 0; sy < samples; ++sy)
                {
                    for (int sx = 0; sx < samples; ++sx)
                    {
                        const auto c =
                            shader ((float)x + ((float)sx + 0.5f) * inv, (float)y + ((float)sy + 0.5f) * inv);
                        sum.r += c.r;
                        sum.g += c.g;
                        sum.b += c.b;
                        sum.a += c.a;
                    }
                }

                at (x, y) = {sum.r * weight, sum.g * weight, sum.b * weight, sum.a * weight};
            }
        }
    }

    /** A canvas `factor` times smaller, each pixel the mean of the block it covers. */
    ArtCanvas downsampled (int factor) const;

    /** The canvas as an 8-bit image: ARGB when `keepAlpha` is true, otherwise RGB (alpha dropped,
        the colour taken as it stands). */
    juce::Image toImage (bool keepAlpha) const;

private:
    int width, height;
    std::vector<Rgba> pixels;
};
} // namespace kestrune::assetgen
