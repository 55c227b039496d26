/*
 * Gives the image tests shared helpers: the list of embedded panel images, decoding, alpha checks
 * over a rectangle, a pixel-by-pixel comparison, and a quarter turn. The alpha checks share
 * everyPixel, which walks the rectangle row by row and stops at the first pixel whose alpha fails
 * the predicate. compare premultiplies both pixels before it measures them, so it judges colours
 * as they are stored.
 */
#include "ImageChecks.h"

#include "BinaryData.h"

namespace ferrovox::test
{
const std::vector<EmbeddedImage>& embeddedImages()
{
    // Built once on first use; the reference it returns stays valid for the rest of the program.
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
    // An empty area has no pixels to fail, so every check passes on it.
    template <typename Check> bool everyPixel (const juce::Image& image, juce::Rectangle<int> area, Check check)
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (!check (pixels.getPixelColour (x, y).getAlpha()))
                    return false;
        return true;
    }

    juce::PixelARGB stored (const juce::Image::BitmapData& data, int x, int y)
    {
        // getPixelColour gives an unpremultiplied colour; premultiplying it again means a fully
        // transparent pixel always reads as all zeros, whatever colour it hid.
        auto colour = data.getPixelColour (x, y).getPixelARGB();
        colour.premultiply();
        return colour;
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

Difference compare (const juce::Image& a, juce::Rectangle<int> areaA, const juce::Image& b, juce::Rectangle<int> areaB)
{
    jassert (areaA.getWidth() == areaB.getWidth() && areaA.getHeight() == areaB.getHeight());
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    Difference result;
    double sum = 0.0;
    juce::int64 above = 0;

    for (int y = 0; y < areaA.getHeight(); ++y)
    {
        for (int x = 0; x < areaA.getWidth(); ++x)
        {
            const auto pa = stored (da, areaA.getX() + x, areaA.getY() + y);
            const auto pb = stored (db, areaB.getX() + x, areaB.getY() + y);
            // Absolute difference of each channel, alpha first; each one lies in 0..255.
            const int diffs[] = {std::abs (pa.getAlpha() - pb.getAlpha()), std::abs (pa.getRed() - pb.getRed()),
                                 std::abs (pa.getGreen() - pb.getGreen()), std::abs (pa.getBlue() - pb.getBlue())};
            auto worst = 0;
            for (const auto d : diffs)
            {
                sum += d;
                // For example, channel differences {0, 3, 9, 2} add 14 to the sum and give a worst
                // of 9.
                worst = std::max (worst, d);
            }
            result.largest = std::max (result.largest, worst);
            // A pixel counts once, however many of its channels exceed 8; the worst of 9 in the
            // example counts it.
            above += worst > 8 ? 1 : 0;
        }
    }

    const auto pixels = (double)areaA.getWidth() * areaA.getHeight();
    // The mean is taken over four channels per pixel: a 10 x 10 area whose differences sum to 400
    // has a mean of 1.0.
    result.mean = sum / (4.0 * pixels);
    result.shareAbove8 = (double)above / pixels;
    return result;
}

juce::Image quarterTurnCounterClockwise (const juce::Image& image, juce::Rectangle<int> area)
{
    // The area must be square; its width sets both sides of the result.
    const auto size = area.getWidth();
    jassert (size == area.getHeight());
    // The new image starts cleared, then every pixel of it is written. With size 4, the top-left
    // source pixel (0, 0) lands at (0, 3), the bottom-left corner.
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
