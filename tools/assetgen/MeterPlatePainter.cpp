#include "ArtCanvas.h"
#include "AssetPainters.h"
#include "displays/NoiseField.h"

namespace kestrune::assetgen
{
namespace
{
    // The meter stretches the plate over its whole area, 622 x 258 panel units, so the plate is
    // modelled in those units (its pixels are then 0.52 units wide and 0.86 high) and its round
    // things come out round on the panel.
    constexpr int plateWidth = 1200, plateHeight = 300;
    constexpr float width = 622.0f, height = 258.0f;
    constexpr float outerCorner = 9.0f;
    constexpr float inset = 0.053333335f * height, faceCorner = 3.0f;
    constexpr float pixel = 0.7f;

    /** The plate's outline, reaching a little past the image's edges so that the frame is
        solid right up to them; only the rounded corners are cut away. */
    float outerDistance (Vec2 p)
    {
        constexpr float overhang = 0.6f;
        return sdRoundedBox ({p.x - width * 0.5f, p.y - height * 0.5f}, width * 0.5f + overhang,
                             height * 0.5f + overhang, outerCorner + overhang);
    }

    float faceDistance (Vec2 p)
    {
        return sdRoundedBox ({p.x - width * 0.5f, p.y - height * 0.5f}, width * 0.5f - inset, height * 0.5f - inset,
                             faceCorner);
    }

} // namespace

juce::Image paintMeterPlate()
{
    const NoiseField fibre (1200);
    const NoiseField mottle (1201);
    const NoiseField frameGrain (1202);
    const auto parchment = rgb (240, 233, 214);
    const auto warm = rgb (252, 245, 226);
    const auto frameBlack = rgb (24, 24, 27);
    const auto light = houseLight();

    ArtCanvas canvas (plateWidth, plateHeight);
    canvas.shade (
        [&] (float x, float y)
        {
            const Vec2 p{x * width / (float)plateWidth, y * height / (float)plateHeight};
            const auto outer = outerDistance (p);
            if (outer > pixel)
                return Rgba{};

            // The parchment face: cream, faintly mottled and fibrous, warmest in the middle.
            const auto cx = (p.x - width * 0.5f) / (width * 0.42f);
            const auto cy = (p.y - height * 0.55f) / (height * 0.55f);
            const auto glow = std::exp (-(cx * cx + cy * cy));
            auto face = mix (parchment, warm, 0.75f * glow);
            face = scaled (face, 0.955f + 0.045f * glow);
            face = lifted (face, 0.012f * mottle.fractal (p.x * 0.03f, p.y * 0.05f, 4));
            face = lifted (face,
                           0.010f * fibre.value (p.x * 0.9f + p.y * 0.25f, p.y * 2.2f - p.x * 0.1f)
                               + 0.006f * fibre.value (p.x * 2.3f, p.y * 0.6f + 40.0f));

            // The frame: satin black, its outer edge rounded, its inner edge bevelled down to
            // the face.
            const auto inner = faceDistance (p);
            Vec3 n{0, 0, 1};
            const auto outerBand = smoothstep (-3.2f, 0.0f, outer);
            const auto innerBand = smoothstep (2.6f, 0.0f, inner);
            {
                constexpr float e = 0.3f;
                const Vec2 go{outerDistance ({p.x + e, p.y}) - outerDistance ({p.x - e, p.y}),
                              outerDistance ({p.x, p.y + e}) - outerDistance ({p.x, p.y - e})};
                const Vec2 gi{faceDistance ({p.x + e, p.y}) - faceDistance ({p.x - e, p.y}),
                              faceDistance ({p.x, p.y + e}) - faceDistance ({p.x, p.y - e})};
                const auto lo = std::max (1.0e-6f, length (go)), li = std::max (1.0e-6f, length (gi));
                const auto ko = 1.3f * outerBand, ki = -1.0f * innerBand;
                n = normalise ({go.x / lo * ko + gi.x / li * ki, go.y / lo * ko + gi.y / li * ki, 1.0f});
            }
            auto frame = scaled (frameBlack, 0.85f + 0.25f * frameGrain.brushed (p.x * 2.0f, p.y * 1.2f) * 0.3f);
            frame = lifted (
                frame, litMetal (n, light, 0.10f, 0.22f, 14.0f) - litMetal ({0, 0, 1}, light, 0.10f, 0.22f, 14.0f));

            // Where the frame meets the face it throws a soft shadow down and to the right.
            const auto shadowDepth = faceDistance ({p.x - 1.6f, p.y - 2.2f});
            face = scaled (face, 1.0f - 0.18f * smoothstep (-2.5f, 0.5f, shadowDepth));

            auto c = over (frame, face, coverage (inner, pixel));
            return withCoverage (c, coverage (outer, pixel));
        },
        2);

    return canvas.toImage (true);
}
} // namespace kestrune::assetgen
