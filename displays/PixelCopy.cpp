#include "displays/PixelCopy.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <type_traits>

namespace kestrune
{
namespace
{

    using SavedState = juce::RenderingHelpers::SoftwareRendererSavedState;
    using RectangleRegion = juce::RenderingHelpers::ClipRegions<SavedState>::RectangleListRegion;

    /** The state a software renderer draws with: its target image, transform, clip and opacity.
        They sit on the renderer's state stack, which JUCE keeps for the renderer's subclasses; a
        pointer to that member, taken through a subclass, reads it from any renderer. */
    struct RendererState : juce::LowLevelGraphicsSoftwareRenderer
    {
        static SavedState& of (juce::LowLevelGraphicsSoftwareRenderer& renderer)
        {
            constexpr auto stackMember = &RendererState::stack;
            return *(renderer.*stackMember);
        }
    };

    /** The renderer's own rounding of an image's translation to whole device pixels, or nothing when
        it would resample the image rather than copy it. */
    std::optional<juce::Point<int>> wholePixelOffset (const SavedState& state,
                                                      const juce::AffineTransform& imageTransform)
    {
        const auto t = state.transform.getTransformWith (imageTransform);
        constexpr auto tolerance = 0.002f;

        if (std::abs (t.mat01) >= tolerance || std::abs (t.mat10) >= tolerance || std::abs (t.mat00 - 1.0f) >= tolerance
            || std::abs (t.mat11 - 1.0f) >= tolerance)
            return std::nullopt;

        auto tx = (int)(t.getTranslationX() * 256.0f);
        auto ty = (int)(t.getTranslationY() * 256.0f);

        if (state.interpolationQuality != juce::Graphics::lowResamplingQuality && ((tx | ty) & 224) != 0)
            return std::nullopt;

        return juce::Point<int> ((tx + 128) >> 8, (ty + 128) >> 8);
    }

    template <typename DestPixel, typename SourcePixel>
    void copyRow (juce::uint8* dest, int destStride, const juce::uint8* source, int sourceStride, int width)
    {
        if constexpr (std::is_same_v<DestPixel, juce::PixelARGB> && std::is_same_v<SourcePixel, juce::PixelRGB>)
        {
            // The common case, an opaque layer onto the window's image, in the pixels' own byte
            // orders: the three colour bytes of each pixel stand in the same order in both, the
            // alpha after them.
            if (destStride == 4 && sourceStride == 3 && juce::PixelARGB::indexA == 3
                && (int)juce::PixelRGB::indexR == (int)juce::PixelARGB::indexR
                && (int)juce::PixelRGB::indexB == (int)juce::PixelARGB::indexB)
            {
                constexpr juce::uint32 opaque = 0xff000000;
                int i = 0;

                // Four pixels at a time: twelve bytes in as three words, four words out.
                for (; i + 4 <= width; i += 4, source += 12, dest += 16)
                {
                    juce::uint32 in[3], out[4];
                    std::memcpy (in, source, sizeof (in));
                    out[0] = (in[0] & 0x00ffffff) | opaque;
                    out[1] = (in[0] >> 24) | ((in[1] & 0x0000ffff) << 8) | opaque;
                    out[2] = (in[1] >> 16) | ((in[2] & 0x000000ff) << 16) | opaque;
                    out[3] = (in[2] >> 8) | opaque;
                    std::memcpy (dest, out, sizeof (out));
                }

                for (; i < width; ++i, source += 3, dest += 4)
                {
                    dest[0] = source[0];
                    dest[1] = source[1];
                    dest[2] = source[2];
                    dest[3] = 0xff;
                }

                return;
            }
        }

        for (int i = 0; i < width; ++i, dest += destStride, source += sourceStride)
        {
            auto& d = *reinterpret_cast<DestPixel*> (dest);
            const auto& s = *reinterpret_cast<const SourcePixel*> (source);

            if constexpr (std::is_same_v<SourcePixel, juce::PixelRGB>)
            {
                d.set (s);
            }
            else if constexpr (std::is_same_v<DestPixel, juce::PixelARGB>)
            {
                // The renderer's blend leaves the pixel as it was under a clear one and replaces it
                // under an opaque one; only the rest needs the arithmetic.
                if (s.getAlpha() == 0xff)
                    d.set (s);
                else if (s.getAlpha() != 0)
                    d.blend (s);
            }
            else
            {
                d.blend (s);
            }
        }
    }

    using RowCopier = void (*) (juce::uint8*, int, const juce::uint8*, int, int);

    RowCopier rowCopierFor (juce::Image::PixelFormat dest, juce::Image::PixelFormat source)
    {
        if (dest == juce::Image::ARGB && source == juce::Image::RGB)
            return copyRow<juce::PixelARGB, juce::PixelRGB>;
        if (dest == juce::Image::ARGB && source == juce::Image::ARGB)
            return copyRow<juce::PixelARGB, juce::PixelARGB>;
        if (dest == juce::Image::RGB && source == juce::Image::RGB)
            return copyRow<juce::PixelRGB, juce::PixelRGB>;
        if (dest == juce::Image::RGB && source == juce::Image::ARGB)
            return copyRow<juce::PixelRGB, juce::PixelARGB>;
        return nullptr;
    }

} // namespace

bool copyDevicePixels (juce::Graphics& g, const juce::Image& image, juce::Point<float> imageOrigin,
                       const juce::RectangleList<int>& parts)
{
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());

    if (renderer == nullptr || !image.isValid())
        return false;

    auto& state = RendererState::of (*renderer);

    if (state.clip == nullptr)
        return true; // nothing of the context can be drawn on

    const auto* clip = dynamic_cast<const RectangleRegion*> (state.clip.get());
    const auto copyRowOf = rowCopierFor (state.image.getFormat(), image.getFormat());

    if (clip == nullptr || copyRowOf == nullptr || state.fillType.colour.getAlpha() != 0xff)
        return false;

    const auto unitsPerPixel = 1.0f / state.transform.getPhysicalPixelScaleFactor();
    const auto offset = wholePixelOffset (state, juce::AffineTransform::scale (unitsPerPixel).translated (imageOrigin));

    if (!offset)
        return false;

    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dest (state.image, juce::Image::BitmapData::readWrite);
    const auto targetBounds = state.image.getBounds();

    for (auto part : parts)
    {
        const auto onDevice =
            part.getIntersection (image.getBounds()).translated (offset->x, offset->y).getIntersection (targetBounds);

        if (onDevice.isEmpty())
            continue;

        for (auto area : clip->clip)
        {
            area = area.getIntersection (onDevice);

            const auto rowBytes = area.getWidth() * source.pixelStride;

            for (int y = area.getY(); y < area.getBottom(); ++y)
            {
                // The pictures are larger than the caches and read in short stretches of rows:
                // asking for the next row while this one is copied hides most of the wait.
                if (y + 1 < area.getBottom())
                    for (int b = 0; b < rowBytes; b += 64)
                        __builtin_prefetch (source.getPixelPointer (area.getX() - offset->x, y + 1 - offset->y) + b);

                copyRowOf (dest.getPixelPointer (area.getX(), y), dest.pixelStride,
                           source.getPixelPointer (area.getX() - offset->x, y - offset->y), source.pixelStride,
                           area.getWidth());
            }
        }
    }

    return true;
}

} // namespace kestrune
