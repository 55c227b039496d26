#include "ArtCanvas.h"
#include "AssetPainters.h"
#include "displays/NoiseField.h"

namespace kestrune::assetgen
{
namespace
{
    // The faceplate draws columns 118 to 301 of the rail into a strip 46 units wide and 1288
    // units tall, so one unit across is four columns and one unit down 1.242 rows. The rail is
    // modelled in those panel units to keep its round profile round once it is squeezed.
    constexpr int railWidth = 420, railHeight = 1600;
    constexpr int firstColumn = 121, lastColumn = 298;
    constexpr float columnsPerUnit = 4.0f, unitsPerRow = 1288.0f / 1600.0f;
    constexpr float bandStart = 118.0f;

    /** Surface normal of the rail's cross-section at s units from its left edge (of `width`). */
    Vec3 profileNormal (float s, float width)
    {
        constexpr float roll = 4.5f;
        auto nx = 0.0f;

        // Rounded outer edges.
        if (s < roll)
            nx = -(1.0f - s / roll) * 0.92f;
        else if (s > width - roll)
            nx = (1.0f - (width - s) / roll) * 0.92f;

        // Two fine V-grooves run the full length a little inside each edge.
        for (const auto groove : {9.0f, width - 9.0f})
        {
            const auto d = s - groove;
            if (std::abs (d) < 0.9f)
                nx += (d < 0.0f ? 0.75f : -0.75f) * smoothstep (0.9f, 0.5f, std::abs (d));
        }

        return normalise ({nx, 0.0f, std::sqrt (std::max (0.05f, 1.0f - nx * nx))});
    }
} // namespace

juce::Image paintSideRail()
{
    const NoiseField grain (420);
    const NoiseField cloud (421);
    const auto steel = Rgba{0.60f, 0.615f, 0.645f, 1.0f};
    const auto light = normalise ({-0.25f, -0.55f, 0.80f});
    const auto width = (float)(lastColumn + 1 - firstColumn) / columnsPerUnit;
    const auto length = (float)railHeight * unitsPerRow;

    ArtCanvas canvas (railWidth, railHeight);
    canvas.shade (
        [&] (float x, float y)
        {
            const auto column = (int)x;
            if (column < firstColumn || column > lastColumn)
                return Rgba{};

            const auto s = (x - (float)firstColumn) / columnsPerUnit;
            const auto v = y * unitsPerRow;
            const auto n = profileNormal (s, width);

            // Brushed along its length: the highlights of such a surface spread across it, in
            // soft bands that sit where the light glances off.
            const auto bands = 0.75f * std::exp (-std::pow ((v - 260.0f) / 210.0f, 2.0f))
                + 0.35f * std::exp (-std::pow ((v - 900.0f) / 260.0f, 2.0f));
            const auto fromTop = 1.0f - 0.28f * v / length;

            auto shade = 0.54f * fromTop + litMetal (n, light, 0.40f, 0.22f + 0.25f * bands, 14.0f);
            shade += 0.05f * cloud.fractal (s * 0.08f, v * 0.004f, 3);
            shade += grain.brushed (y * 1.6f, x * 0.5f) * (0.030f + 0.045f * bands);

            // The very edges turn away from the light and read as a dark outline.
            shade -= 0.22f * (smoothstep (0.9f, 0.0f, s) + smoothstep (width - 0.9f, width, s));

            // Square ends, eased off with a small chamfer that catches the light at the top.
            const auto top = smoothstep (2.5f, 0.0f, v);
            const auto bottom = smoothstep (length - 2.5f, length, v);
            shade += 0.22f * top - 0.30f * bottom;

            return scaled (steel, shade);
        });

    return canvas.toImage (true);
}
} // namespace kestrune::assetgen
