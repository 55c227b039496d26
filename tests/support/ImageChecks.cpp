/*
 * Lists the panel images compiled into BinaryData, decodes image bytes, checks alpha over
 * rectangles and copies a square area turned a quarter turn. Both alpha checks share one helper
 * that reads through read-only BitmapData and stops at the first failing pixel.
 */
#include "ImageChecks.h"

#include "BinaryData.h"

namespace ferrovox::test
{
const std::vector<EmbeddedImage>& embeddedImages()
{
    // Built once, on the first call, and returned by reference afterwards.
    static const std::vector<EmbeddedImage> images{
        {"deck_panel.png", BinaryData::deck_panel_png, BinaryData::deck_panel_pngSize},
        {"faceplate_anodized.png", BinaryData::faceplate_anodized_png, BinaryData::faceplate_anodized_pngSize},
        {"side_rail.png", BinaryData::side_rail_png, BinaryData::side_rail_pngSize},
        {"screw_silver.png", BinaryData::screw_silver_png, BinaryData::screw_silver_pngSize},
        {"reel_atlas.png", BinaryData::reel_atlas_png, BinaryData::reel_atlas_pngSize},
        {"meter_plate.png", BinaryData::meter_plate_png, BinaryData::meter_plate_pngSize},
        {"product_logo.png", BinaryData::product_logo_png, BinaryData::product_logo_pngSize},
    };
    return images;
}

juce::Image decode (const void* data, size_t size) { return juce::ImageFileFormat::loadFrom (data, size); }

namespace
{
    // The area is used as given, so it must lie inside the image. An empty area yields true.
    template <typename Check> bool everyPixel (const juce::Image& image, juce::Rectangle<int> area, Check check)
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (!check (pixels.getPixelColour (x, y).getAlpha()))
                    return false;
        return true;
    }
} // namespace

bool allAlphaAtMost (const juce::Image& image, juce::Rectangle<int> area, int maxAlpha)
{
    return everyPixel (image, area, [maxAlpha] (juce::uint8 a) { return a <= maxAlpha; });
}

bool allOpaque (const juce::Image& image, juce::Rectangle<int> area)
{
    return everyPixel (image, area, [] (juce::uint8 a) { return a == 255; });
}


juce::Image quarterTurnCounterClockwise (const juce::Image& image, juce::Rectangle<int> area)
{
    // Only square areas are supported. For size 4, the top-left pixel (0,0) goes to (0,3), at the
    // bottom left, and the top-right pixel (3,0) goes to (0,0).
    const auto size = area.getWidth();
    jassert (size == area.getHeight());
    // The result starts cleared, and every pixel is then overwritten.
    juce::Image turned (juce::Image::ARGB, size, size, true);
    const juce::Image::BitmapData from (image, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to (turned, juce::Image::BitmapData::writeOnly);

    // On a y-down screen a counter-clockwise quarter turn takes the pixel at (x, y) to (y, size - 1 - x).
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            to.setPixelColour (y, size - 1 - x, from.getPixelColour (area.getX() + x, area.getY() + y));

    return turned;
}
} // namespace ferrovox::test
