#include "ArtCanvas.h"
#include "AssetPainters.h"
#include "displays/NoiseField.h"

namespace kestrune::assetgen
{
juce::Image paintAnodizedPlate()
{
    constexpr int size = 1600;
    const NoiseField grain (1601);
    const NoiseField cloud (1602);
    const auto base = rgb (33, 35, 41);

    ArtCanvas canvas (size, size);
    canvas.shade (
        [&] (float x, float y)
        {
            // Panel coordinates: the plate is shown upside down, so image row 0 is the panel's bottom.
            const auto u = x / (float)size;
            const auto v = 1.0f - y / (float)size;

            // A broad soft light from the upper left, and the edges falling off into shadow.
            const auto dx = (u - 0.16f) / 0.62f, dy = (v - 0.10f) / 0.50f;
            const auto light = std::exp (-(dx * dx + dy * dy));
            const auto fall = [] (float t) { return mixf (0.74f, 1.0f, smoothstep (-0.02f, 0.22f, t)); };
            const auto rim = fall (u) * fall (1.0f - u) * fall (v) * fall (1.0f - v);

            // Anodizing is never perfectly even: a faint cloudiness under the grain.
            const auto blotch = 0.035f * cloud.fractal (u * 5.0f, v * 5.0f, 3);

            // The brushing runs along the rows; its streaks catch the light where the sheen is.
            const auto sheen = std::exp (-std::pow ((v - 0.24f) / 0.16f, 2.0f)) * (0.55f + 0.45f * light);
            const auto streak = grain.brushed (x, y * 0.9f);

            auto c = scaled (base, (0.70f + 0.55f * light + blotch) * rim);
            c = lifted (c, 0.045f * sheen * rim);
            return lifted (c, streak * (0.010f + 0.030f * sheen) * rim);
        });

    return canvas.toImage (false);
}
} // namespace kestrune::assetgen
