// Drawing a cached layer pixel for pixel where the component lies between device pixels.

#include "displays/CachedLayer.h"

#include <gtest/gtest.h>

TEST (CachedLayer, AnOpaqueLayerCoversItsAreaWithoutSeamsAtEveryPlaceBetweenPixels)
{
    // A layer one device pixel per image pixel at the density of a 1030-wide window (1030/1400
    // device pixels per unit), drawn at design positions whose device positions fall on, near
    // and between whole pixels: 70 units is exactly 51.5 device pixels.
    const auto density = 1030.0f / 1400.0f;
    juce::Image layer (juce::Image::RGB, 400, 230, true);
    layer.clear (layer.getBounds(), juce::Colours::red);

    for (const int unitsX : {0, 70, 71, 650, 717})
    {
        SCOPED_TRACE (unitsX);
        juce::Image device (juce::Image::ARGB, 1100, 400, true);
        {
            juce::Graphics g (device);
            g.addTransform (juce::AffineTransform::scale (density));
            const juce::Rectangle<float> area ((float) unitsX, 70.0f, layer.getWidth() / density, layer.getHeight() / density);
            kestrune::drawCachedLayer (g, layer, area);
        }

        const auto left = juce::roundToInt (unitsX * density);
        const auto top = juce::roundToInt (70 * density);
        int seams = 0;
        for (int y = top + 1; y < top + layer.getHeight() - 1; ++y)
            for (int x = left + 1; x < left + layer.getWidth() - 1; ++x)
                seams += device.getPixelAt (x, y) != juce::Colours::red ? 1 : 0;

        EXPECT_EQ (seams, 0);
    }
}
