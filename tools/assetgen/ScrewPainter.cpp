#include "ArtCanvas.h"
#include "AssetPainters.h"
#include "displays/NoiseField.h"

namespace kestrune::assetgen
{
namespace
{
    /** Brightness of a polished surface whose normal is n, reflecting a studio whose lights
        form a ring around the viewer (the same from every side, so the screw may be turned). */
    float studioReflection (Vec3 n)
    {
        const auto reflectedZ = 2.0f * n.z * n.z - 1.0f;
        const auto tilt = std::acos (juce::jlimit (-1.0f, 1.0f, reflectedZ));
        auto env = 0.58f + 0.42f * std::exp (-std::pow ((tilt - 0.66f) / 0.30f, 2.0f));
        env *= mixf (1.0f, 0.40f, smoothstep (1.15f, 1.85f, tilt));
        return env + 0.22f * std::max (0.0f, dot (n, houseLight())) - 0.12f;
    }
} // namespace

juce::Image paintScrew()
{
    constexpr int size = 166;
    constexpr float centre = 83.0f, radius = 80.5f, slotHalf = 8.5f;
    const NoiseField lathe (166);
    const auto silver = Rgba{0.84f, 0.85f, 0.87f, 1.0f};

    ArtCanvas canvas (size, size);
    canvas.shade (
        [&] (float x, float y)
        {
            const Vec2 p{x - centre, y - centre};
            const auto r = length (p);
            if (r > radius + 1.0f)
                return Rgba{};

            const auto t = r / radius;
            const Vec2 dir{r > 0.0f ? p.x / r : 0.0f, r > 0.0f ? p.y / r : 0.0f};

            // A pan head: a nearly flat crown whose shoulder rolls down into the seat.
            const auto shoulder = smoothstep (0.70f, 1.0f, t);
            const auto slope = 0.34f * t + 1.5f * shoulder * shoulder;
            const auto n = normalise ({dir.x * slope, dir.y * slope, 1.0f});

            auto shade = studioReflection (n);
            shade += 0.035f * lathe.value (r * 0.9f, 3.0f) + 0.02f * lathe.value (r * 3.1f, 11.0f);
            auto head = scaled (silver, shade);

            // The slot: a dark channel across the whole head, its floor shaded by the walls,
            // with the sharp edges where the dome meets the cut catching a thin line of light.
            const auto across = std::abs (p.y);
            const auto inSlot = coverage (across - slotHalf, 1.0f);
            const auto floor = 0.10f + 0.12f * smoothstep (slotHalf, 0.0f, across) * (1.0f - 0.5f * t);
            head = over (head, grey (floor), inSlot);

            const auto lip = std::exp (-std::pow ((across - slotHalf - 1.2f) / 1.1f, 2.0f));
            head = lifted (head, 0.22f * lip * (1.0f - smoothstep (0.88f, 0.98f, t)));
            const auto edgeShade = std::exp (-std::pow ((across - slotHalf - 3.5f) / 2.5f, 2.0f));
            head = scaled (head, 1.0f - 0.18f * edgeShade);

            // A fine dark seam at the rim separates the head from whatever it is drawn on.
            head = over (head, grey (0.12f), 0.7f * smoothstep (radius - 2.2f, radius, r));
            return withCoverage (head, coverage (r - radius, 1.0f));
        },
        4);

    return canvas.toImage (true);
}
} // namespace kestrune::assetgen
