#include "ArtCanvas.h"
#include "AssetPainters.h"
#include "displays/NoiseField.h"

namespace kestrune::assetgen
{
namespace
{
    // The plate fills the deck window, panel rectangle (70, 162, 1260, 484), at two pixels per
    // unit; everything below is laid out in panel units.
    constexpr int plateWidth = 2520, plateHeight = 968;
    constexpr float left = 70.0f, top = 162.0f, pixelsPerUnit = 2.0f;

    /** A rounded window cut into the plate. */
    struct Window
    {
        float x, y, w, h, corner;

        float distance (Vec2 p) const
        {
            return sdRoundedBox ({p.x - (x + w * 0.5f), p.y - (y + h * 0.5f)}, w * 0.5f, h * 0.5f, corner);
        }
    };

    // Frames for the scope screen, the tape counter and the automatic gain switch, each a few
    // units larger than the part that sits in it.
    const Window kWindows[] = {
        {585.0f, 324.0f, 218.0f, 104.0f, 8.0f},
        {611.0f, 444.0f, 166.0f, 52.0f, 6.0f},
        {648.0f, 509.0f, 91.0f, 32.0f, 5.0f},
    };

    constexpr float reelY = 405.0f, recessRadius = 205.0f;
    constexpr float kReelX[] = {363.0f, 1027.0f};

    /** The outward direction of a shape at p, from its distance function. */
    template <typename Shape> Vec2 outward (const Shape& shape, Vec2 p)
    {
        constexpr float e = 0.25f;
        const Vec2 g{shape ({p.x + e, p.y}) - shape ({p.x - e, p.y}), shape ({p.x, p.y + e}) - shape ({p.x, p.y - e})};
        const auto len = std::max (1.0e-6f, length (g));
        return {g.x / len, g.y / len};
    }

    /** A recess of the given depth: its floor, the shadow its upper-left wall throws onto the
        floor, and a chamfered lip that is lit along the lower edge and dark along the upper. */
    template <typename Shape>
    Rgba recess (Rgba surface, Rgba floor, const Shape& shape, Vec2 p, float depth, float chamfer)
    {
        const auto d = shape (p);
        const auto px = 1.0f / pixelsPerUnit;

        if (d > chamfer + px)
            return surface;

        const auto light = houseLight();
        const auto g = outward (shape, p);

        // The lip, sloping down into the recess.
        const auto lipNormal = normalise ({-g.x * 0.9f, -g.y * 0.9f, 1.0f});
        const auto lip =
            litMetal (lipNormal, light, 0.55f, 0.35f, 18.0f) - litMetal ({0, 0, 1}, light, 0.55f, 0.35f, 18.0f);
        auto c = lifted (surface, 0.9f * lip * smoothstep (chamfer + px, chamfer - px, d));
        c = scaled (c, 1.0f - 0.25f * smoothstep (chamfer, 0.0f, d));

        // The floor, in the shadow of the wall the light comes over.
        const auto shadowed = shape ({p.x - light.x / light.z * depth, p.y - light.y / light.z * depth});
        const auto lit = smoothstep (-2.0f, 3.5f, -shadowed);
        auto f = scaled (floor, 0.55f + 0.45f * lit);

        // The lower-right wall catches a thin line of light just inside the edge.
        const auto wallFacing = std::max (0.0f, -(g.x * light.x + g.y * light.y));
        f = lifted (f, 0.10f * wallFacing * smoothstep (-1.6f, -0.2f, d) * smoothstep (0.4f, -0.2f, d));

        return over (c, f, coverage (d, px));
    }
} // namespace

juce::Image paintDeckPanel()
{
    const NoiseField grain (2520);
    const NoiseField cloud (2521);
    const NoiseField turning (2522);
    const auto metal = rgb (40, 42, 47);
    const auto windowFloor = rgb (10, 11, 13);
    const auto recessFloor = rgb (17, 18, 20);

    ArtCanvas canvas (plateWidth, plateHeight);
    canvas.shade (
        [&] (float x, float y)
        {
            const Vec2 p{left + x / pixelsPerUnit, top + y / pixelsPerUnit};
            const auto u = (p.x - left) / 1260.0f, v = (p.y - top) / 484.0f;

            // Brushed plate: lighter to the upper left, a glancing sheen along the upper part,
            // and the grain running along the rows.
            const auto light = std::exp (-(std::pow ((u - 0.30f) / 0.75f, 2.0f) + std::pow ((v - 0.05f) / 0.9f, 2.0f)));
            const auto sheen = std::exp (-std::pow ((v - 0.22f) / 0.20f, 2.0f));
            auto shade = 0.62f + 0.48f * light + 0.04f * cloud.fractal (u * 6.0f, v * 3.0f, 3);
            auto c = scaled (metal, shade);
            c = lifted (c, 0.035f * sheen);
            c = lifted (c, grain.brushed (x, y) * (0.012f + 0.028f * sheen + 0.012f * light));

            for (const auto& w : kWindows)
                c = recess (
                    c, windowFloor, [&w] (Vec2 q) { return w.distance (q); }, p, 7.0f, 2.5f);

            for (const auto reelX : kReelX)
            {
                const auto circle = [reelX] (Vec2 q) { return sdCircle ({q.x - reelX, q.y - reelY}, recessRadius); };
                if (circle (p) > 4.0f)
                    continue;

                // The recess floor is turned: fine concentric rings under a soft sheen.
                const auto r = length ({p.x - reelX, p.y - reelY});
                auto floor = scaled (recessFloor,
                                     1.0f + 0.10f * turning.value (r * 1.4f, 5.0f)
                                         + 0.18f * std::exp (-std::pow ((r - 150.0f) / 50.0f, 2.0f)));
                c = recess (c, floor, circle, p, 16.0f, 2.0f);
            }

            return c;
        });

    return canvas.toImage (false);
}
} // namespace kestrune::assetgen
