/*
 * Floating-point canvas storage, box-filter shrinking, and conversion to 8-bit JUCE images.
 * Painters fill the canvas through shade() in the header. They may call downsampled() to average
 * an oversampled canvas down to its final size. toImage() then produces the image, rounding and
 * clamping each channel to a byte.
 */
#include "ArtCanvas.h"

namespace kestrune::assetgen
{
namespace
{
    juce::uint8 toByte (float v) noexcept
    {
        // Rounds to the nearest byte and clamps, so values below 0 or above 1 become 0 and 255;
        // 0.5 gives floor(128.0) = 128.
        return (juce::uint8)juce::jlimit (0, 255, (int)std::floor (v * 255.0f + 0.5f));
    }
} // namespace

// Every Rgba starts default-constructed, which the header documents as fully transparent.
ArtCanvas::ArtCanvas (int w, int h) : width (w), height (h), pixels ((size_t)(w * h)) {}

ArtCanvas ArtCanvas::downsampled (int factor) const
{
    // Integer division drops any remainder: a 10-pixel-wide canvas at factor 4 gives 2 columns,
    // and the last 2 source columns are ignored. The factor must be at least 1.
    ArtCanvas result (width / factor, height / factor);
    // Each output pixel is the plain mean of factor x factor samples; for factor 4 each sample
    // weighs 1/16.
    const auto weight = 1.0f / (float)(factor * factor);

    for (int y = 0; y < result.height; ++y)
    {
        for (int x = 0; x < result.width; ++x)
        {
            Rgba sum;
            for (int sy = 0; sy < factor; ++sy)
            {
                for (int sx = 0; sx < factor; ++sx)
                {
                    const auto& c = at (x * factor + sx, y * factor + sy);
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a};
                }
            }
            result.at (x, y) = {sum.r * weight, sum.g * weight, sum.b * weight, sum.a * weight};
        }
    }

    return result;
}

juce::Image ArtCanvas::toImage (bool keepAlpha) const
{
    juce::Image image (keepAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, true);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto& c = at (x, y);
            auto* dest = data.getPixelPointer (x, y);

            if (keepAlpha)
            {
                const auto a = toByte (c.a);
                // The pixels are premultiplied, so each colour byte is capped at the alpha byte to
                // keep the ARGB pixel valid even if rounding pushed a channel above its alpha.
                reinterpret_cast<juce::PixelARGB*> (dest)->setARGB (
                    a, std::min (a, toByte (c.r)), std::min (a, toByte (c.g)), std::min (a, toByte (c.b)));
            }
            else
            {
                // The RGB image has no alpha channel; the colour is written as stored, still
                // premultiplied, so transparent areas come out dark.
                reinterpret_cast<juce::PixelRGB*> (dest)->setARGB (255, toByte (c.r), toByte (c.g), toByte (c.b));
            }
        }
    }

    return image;
}
} // namespace kestrune::assetgen
