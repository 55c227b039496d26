#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

namespace ferrovox::test
{

/** Number of pixels in `area` of `a` whose ARGB values differ, by more than `tolerance` in some
    channel, from the pixel `offset` further on in `b`. An empty area means the whole of `a`;
    images of different sizes compared whole give -1. */
inline int countDifferentPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area = {},
                                 juce::Point<int> offset = {}, int tolerance = 0)
{
    if (area.isEmpty())
    {
        if (a.getBounds() != b.getBounds())
            return -1;
        area = a.getBounds();
    }

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    const auto differs = [tolerance] (juce::Colour p, juce::Colour q)
    {
        return std::abs ((int) p.getAlpha() - (int) q.getAlpha()) > tolerance
            || std::abs ((int) p.getRed() - (int) q.getRed()) > tolerance
            || std::abs ((int) p.getGreen() - (int) q.getGreen()) > tolerance
            || std::abs ((int) p.getBlue() - (int) q.getBlue()) > tolerance;
    };

    int different = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (differs (da.getPixelColour (x, y), db.getPixelColour (x + offset.x, y + offset.y)))
                ++different;

    return different;
}

/** The colour, in `after`, of the pixel that changed most from `before` (summed over red, green
    and blue): for a label painted over a bare control, a pixel fully inside a glyph stroke, which
    shows the label's ink. */
inline juce::Colour strongestChange (const juce::Image& before, const juce::Image& after)
{
    juce::Colour strongest;
    int largest = -1;

    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
        {
            const auto a = before.getPixelAt (x, y);
            const auto b = after.getPixelAt (x, y);
            const auto difference = std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                + std::abs (a.getBlue() - b.getBlue());

            if (difference > largest)
            {
                largest = difference;
                strongest = b;
            }
        }

    return strongest;
}

/** How far two equally sized areas differ, over the four channels of every pixel. */
struct Difference
{
    int largest = 0;          // largest difference of one channel, 0..255
    double mean = 0.0;        // mean difference per channel
    double shareAbove8 = 0.0; // share of pixels with a channel more than 8 apart
};

/** Compares two areas of the same size, pixel for pixel (colours premultiplied as stored). */
inline Difference compare (const juce::Image& a, juce::Rectangle<int> areaA, const juce::Image& b,
                           juce::Rectangle<int> areaB)
{
    jassert (areaA.getWidth() == areaB.getWidth() && areaA.getHeight() == areaB.getHeight());
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    const auto stored = [] (const juce::Image::BitmapData& data, int x, int y)
    {
        auto colour = data.getPixelColour (x, y).getPixelARGB();
        colour.premultiply();
        return colour;
    };

    Difference result;
    double sum = 0.0;
    juce::int64 above = 0;

    for (int y = 0; y < areaA.getHeight(); ++y)
    {
        for (int x = 0; x < areaA.getWidth(); ++x)
        {
            const auto pa = stored (da, areaA.getX() + x, areaA.getY() + y);
            const auto pb = stored (db, areaB.getX() + x, areaB.getY() + y);
            const int diffs[] = { std::abs (pa.getAlpha() - pb.getAlpha()), std::abs (pa.getRed() - pb.getRed()),
                                  std::abs (pa.getGreen() - pb.getGreen()), std::abs (pa.getBlue() - pb.getBlue()) };
            int worst = 0;
            for (const auto d : diffs)
            {
                sum += d;
                worst = std::max (worst, d);
            }
            result.largest = std::max (result.largest, worst);
            above += worst > 8 ? 1 : 0;
        }
    }

    const auto pixels = (double) areaA.getWidth() * areaA.getHeight();
    result.mean = sum / (4.0 * pixels);
    result.shareAbove8 = (double) above / pixels;
    return result;
}

} // namespace ferrovox::test
