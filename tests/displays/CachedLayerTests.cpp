// Drawing a cached layer pixel for pixel where the component lies between device pixels, and
// copying device pixels straight into the renderer's target.

#include "displays/CachedLayer.h"
#include "displays/PixelCopy.h"

#include <array>
#include <cstring>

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

namespace
{

// A picture with opaque, translucent and clear pixels, or an opaque one.
juce::Image testPicture (juce::Image::PixelFormat format)
{
    juce::Image picture (format, 173, 131, true);
    juce::Random random (17);
    juce::Image::BitmapData data (picture, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            const auto alpha =
                format == juce::Image::RGB ? 255 : std::array<int, 4>{0, 255, 90, 255}[(size_t)((x / 7 + y / 5) % 4)];
            data.setPixelColour (x, y,
                                 juce::Colour ((juce::uint8)random.nextInt (256), (juce::uint8)random.nextInt (256),
                                               (juce::uint8)random.nextInt (256), (juce::uint8)alpha));
        }

    return picture;
}

juce::Image testTarget (juce::Image::PixelFormat format)
{
    juce::Image target (format, 420, 330, true);
    juce::Graphics g (target);
    g.setGradientFill (
        juce::ColourGradient (juce::Colours::teal, 0, 0, juce::Colours::orange.withAlpha (0.7f), 420, 330, false));
    g.fillAll();
    return target;
}

} // namespace

TEST (PixelCopy, WritesWhatTheRendererDrawsForEveryPixelFormatDensityAndClip)
{
    // The same parts of a picture drawn through the renderer, piece by piece as the displays drew
    // them (each at the picture's origin rounded once to a whole device pixel), and copied
    // straight: the targets must be identical.
    struct Case
    {
        const char* name;
        juce::Image::PixelFormat target, picture;
        float density;
        juce::Point<float> origin; // where the picture lands, in units
        bool excludeMiddle;        // a clip of many rectangles
        bool pathClip;             // a clip the copy cannot take: it must say so and draw nothing
    };

    const Case cases[] = {
        {"opaque onto ARGB, scale 1", juce::Image::ARGB, juce::Image::RGB, 1.0f, {11.0f, 7.0f}, false, false},
        {"translucent onto ARGB, scale 2", juce::Image::ARGB, juce::Image::ARGB, 2.0f, {12.5f, 3.0f}, false, false},
        {"opaque onto RGB, scale 2, holed clip", juce::Image::RGB, juce::Image::RGB, 2.0f, {4.0f, 9.5f}, true, false},
        {"translucent onto RGB, between pixels",
         juce::Image::RGB,
         juce::Image::ARGB,
         1030.0f / 1400.0f,
         {70.0f, 41.3f},
         true,
         false},
        {"opaque onto ARGB, between pixels, holed clip",
         juce::Image::ARGB,
         juce::Image::RGB,
         1.25f,
         {33.3f, 0.4f},
         true,
         false},
        {"partly off the target", juce::Image::ARGB, juce::Image::ARGB, 2.0f, {150.0f, 120.0f}, false, false},
        {"path clip", juce::Image::ARGB, juce::Image::RGB, 2.0f, {10.0f, 10.0f}, false, true},
    };

    juce::RectangleList<int> parts;
    parts.addWithoutMerging ({0, 0, 60, 40});
    parts.addWithoutMerging ({60, 0, 113, 131});
    parts.addWithoutMerging ({5, 50, 40, 70});

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto picture = testPicture (c.picture);
        auto throughRenderer = testTarget (c.target);
        auto copied = throughRenderer.createCopy();

        const auto prepare = [&c] (juce::Graphics& g)
        {
            g.addTransform (juce::AffineTransform::scale (c.density));
            g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

            if (c.excludeMiddle)
                for (int i = 0; i < 6; ++i)
                    g.excludeClipRegion ({40 + 13 * i, 20 + 11 * i, 9, 30});

            if (c.pathClip)
            {
                juce::Path circle;
                circle.addEllipse (20.0f, 20.0f, 90.0f, 90.0f);
                g.reduceClipRegion (circle);
            }
        };

        {
            juce::Graphics g (throughRenderer);
            prepare (g);
            // Every piece at the same whole device pixel offset: the picture's origin rounded once.
            const auto unitsPerPixel = 1.0f / c.density;
            const auto deviceOrigin = ((c.origin * c.density) * 256.0f).toInt() + juce::Point<int> (128, 128);
            const juce::Point<int> wholeOrigin (deviceOrigin.x >> 8, deviceOrigin.y >> 8);

            for (auto part : parts)
                g.drawImageTransformed (picture.getClippedImage (part),
                                        juce::AffineTransform::scale (unitsPerPixel)
                                            .translated ((wholeOrigin + part.getPosition()).toFloat() * unitsPerPixel));
        }

        bool tookIt = false;
        {
            juce::Graphics g (copied);
            prepare (g);
            tookIt = kestrune::copyDevicePixels (g, picture, c.origin, parts);
        }

        EXPECT_EQ (tookIt, !c.pathClip);

        if (!tookIt)
        {
            const auto untouched = testTarget (c.target);
            const juce::Image::BitmapData a (copied, juce::Image::BitmapData::readOnly),
                b (untouched, juce::Image::BitmapData::readOnly);
            for (int y = 0; y < copied.getHeight(); ++y)
                ASSERT_EQ (std::memcmp (a.getLinePointer (y), b.getLinePointer (y),
                                        (size_t)(copied.getWidth() * a.pixelStride)),
                           0)
                    << "row " << y;
            continue;
        }

        int differing = 0;
        for (int y = 0; y < copied.getHeight(); ++y)
            for (int x = 0; x < copied.getWidth(); ++x)
                differing += copied.getPixelAt (x, y) != throughRenderer.getPixelAt (x, y) ? 1 : 0;

        EXPECT_EQ (differing, 0);
    }
}
