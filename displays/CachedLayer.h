#pragma once

#include "displays/PixelCopy.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <vector>

namespace kestrune
{

/** The side of the tiles in which a cached layer is drawn, in image pixels. */
inline constexpr int cachedLayerTile = 96;

/** Which tiles of an image with alpha are completely transparent (row by row, tiles of
    cachedLayerTile pixels): drawing them would blend every pixel to no effect. */
inline std::vector<bool> transparentTiles (const juce::Image& image)
{
    std::vector<bool> transparent;

    if (!image.isValid() || !image.hasAlphaChannel())
        return transparent;

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < image.getHeight(); y += cachedLayerTile)
    {
        for (int x = 0; x < image.getWidth(); x += cachedLayerTile)
        {
            auto clear = true;

            for (int row = y; clear && row < juce::jmin (image.getHeight(), y + cachedLayerTile); ++row)
                for (int column = x; clear && column < juce::jmin (image.getWidth(), x + cachedLayerTile); ++column)
                    clear = data.getPixelColour (column, row).getAlpha() == 0;

            transparent.push_back (clear);
        }
    }

    return transparent;
}

/** Draws a cached layer, an image rendered ahead at some number of pixels per unit, over
    `area` of the context.

    When the image's pixels are the device's own (the layer was rendered at the density the
    window shows it at), they are copied one for one, at the nearest whole device pixel, straight
    into the software renderer's target where it can take them (copyDevicePixels); otherwise, for
    instance while a resize has not settled and the layer is not yet rendered at the new density,
    the image is resampled at high quality.

    Through the renderer, a copy is made in tiles, and only of the tiles the clip region reaches:
    the renderer clips an image by its whole area against every rectangle of the region being
    repainted, which for a large layer under a region of many small rectangles (the needles, the
    reels, the counter of one tick) costs far more than the copy itself. The tiles abut exactly: a layer with alpha is
    blended once everywhere. Tiles marked in `skippedTiles` (see transparentTiles) are left out.

    Where the area starts half-way between device pixels, neighbouring tiles may be rounded to
    whole pixels in opposite directions; the tiles of an opaque layer therefore reach one pixel
    into their right and lower neighbours, so that no row or column is left unpainted (the pixel
    they share is copied twice, unchanged). */
inline void drawCachedLayer (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area,
                             const std::vector<bool>& skippedTiles = {})
{
    if (!image.isValid() || area.isEmpty())
        return;

    juce::Graphics::ScopedSaveState saved (g);
    const auto devicePixelsPerImagePixel =
        g.getInternalContext().getPhysicalPixelScaleFactor() * area.getWidth() / (float)image.getWidth();
    const auto pixelForPixel = std::abs (devicePixelsPerImagePixel - 1.0f) < 0.002f;
    g.setImageResamplingQuality (pixelForPixel ? juce::Graphics::lowResamplingQuality
                                               : juce::Graphics::highResamplingQuality);
    g.setOpacity (1.0f);

    if (!pixelForPixel)
    {
        g.drawImage (image, area);
        return;
    }

    // One image pixel per device pixel exactly, so that every tile lands on the same whole pixel
    // offset as its neighbours.
    constexpr int tile = cachedLayerTile;

    if (skippedTiles.empty())
    {
        if (copyDevicePixels (g, image, area.getPosition(), image.getBounds()))
            return;
    }
    else
    {
        juce::RectangleList<int> drawnTiles;
        size_t index = 0;

        for (int y = 0; y < image.getHeight(); y += tile)
            for (int x = 0; x < image.getWidth(); x += tile, ++index)
                if (index >= skippedTiles.size() || !skippedTiles[index])
                    drawnTiles.addWithoutMerging ({x, y, tile, tile});

        if (copyDevicePixels (g, image, area.getPosition(), drawnTiles))
            return;
    }

    const auto unitsPerPixel = 1.0f / g.getInternalContext().getPhysicalPixelScaleFactor();
    const int overlap = image.hasAlphaChannel() ? 0 : 1;
    size_t index = 0;

    for (int y = 0; y < image.getHeight(); y += tile)
    {
        for (int x = 0; x < image.getWidth(); x += tile, ++index)
        {
            if (index < skippedTiles.size() && skippedTiles[index])
                continue;

            const juce::Rectangle<int> source (x, y, juce::jmin (tile + overlap, image.getWidth() - x),
                                               juce::jmin (tile + overlap, image.getHeight() - y));
            const auto target = (source.toFloat() * unitsPerPixel).translated (area.getX(), area.getY());

            if (g.clipRegionIntersects (target.getSmallestIntegerContainer()))
                g.drawImageTransformed (image.getClippedImage (source),
                                        juce::AffineTransform::scale (unitsPerPixel).translated (target.getX(), target.getY()));
        }
    }
}

} // namespace kestrune
