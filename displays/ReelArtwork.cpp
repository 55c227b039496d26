#include "displays/ReelArtwork.h"

#include <cmath>

namespace kestrune
{
using namespace shading;

namespace
{
    // Reel geometry in cell units about the cell's centre; everything is three-fold symmetric
    // so that a third of a turn shows the same picture.
    constexpr float flangeRadius = ReelArtwork::flangeRadius, rimWidth = 5.5f;
    constexpr float windowInner = 45.0f, windowOuter = 109.0f, spokeWidth = 44.0f, windowCorner = 11.0f;
    constexpr float packInner = 30.0f, packOuter = 101.5f, packDepth = 7.0f;
    constexpr float bossRadius = 27.0f, boreRadius = 11.5f, screwOrbit = 33.5f, screwRadius = 3.4f;

    /** Angles of the three spokes in reel coordinates (y down): one points straight up. */
    constexpr float spokeAngle (int k) { return -0.5f * juce::MathConstants<float>::pi + (float)k * 2.0f * juce::MathConstants<float>::pi / 3.0f; }

    /** Distance to the nearest spoke's centre line, minus half its width (negative on a spoke). */
    float spokeDistance (Vec2 q)
    {
        auto d = 1.0e9f;
        for (int k = 0; k < 3; ++k)
        {
            const Vec2 axis{std::cos (spokeAngle (k)), std::sin (spokeAngle (k))};
            const auto along = q.x * axis.x + q.y * axis.y;
            const auto across = std::abs (q.x * axis.y - q.y * axis.x);
            d = std::min (d, along > 0.0f ? across - spokeWidth * 0.5f : length (q) - spokeWidth * 0.5f);
        }
        return d;
    }

    /** Signed distance to the three windows cut through the flange (negative inside a window). */
    float windowDistance (Vec2 q)
    {
        const auto r = length (q);
        const auto ring = std::abs (r - (windowInner + windowOuter) * 0.5f) - (windowOuter - windowInner) * 0.5f;
        return roundIntersection (ring, -spokeDistance (q), windowCorner);
    }

    Vec2 windowGradient (Vec2 q)
    {
        constexpr float e = 0.2f;
        const Vec2 g{windowDistance ({q.x + e, q.y}) - windowDistance ({q.x - e, q.y}),
                     windowDistance ({q.x, q.y + e}) - windowDistance ({q.x, q.y - e})};
        const auto len = std::max (1.0e-6f, length (g));
        return {g.x / len, g.y / len};
    }

    /** The sheen of a surface brushed in circles about the centre, lit by the house light: a
        bright bar through the centre towards and away from the light. */
    float spunSheen (Vec2 s, float width)
    {
        const auto light = houseLight();
        const auto azimuth = std::atan2 (light.y, light.x);
        auto delta = std::remainder (std::atan2 (s.y, s.x) - azimuth, juce::MathConstants<float>::pi);
        return std::exp (-(delta * delta) / (width * width));
    }

    /** One of the three screws that hold the hub, slot pointing along its spoke. */
    Rgba hubScrew (Rgba c, Vec2 q, float turn, int k, float pixel)
    {
        const Vec2 axis{std::cos (spokeAngle (k)), std::sin (spokeAngle (k))};
        const Vec2 local{q.x - axis.x * screwOrbit, q.y - axis.y * screwOrbit};
        const auto d = length (local);
        if (d > screwRadius + 1.5f)
            return c;

        // Shadow and light fall the same way on screen whatever the reel's turn.
        const auto onScreen = rotateOnScreen (local, turn);
        const auto shadowCover =
            coverage (length ({onScreen.x - 0.8f, onScreen.y - 1.0f}) - screwRadius - 0.6f, 1.2f);
        c = over (c, Rgba{0, 0, 0, 0.35f}, shadowCover);

        const auto tilt = 0.9f / screwRadius;
        const auto n = normalise ({onScreen.x * tilt, onScreen.y * tilt, 1.0f});
        auto head = grey (0.45f + litMetal (n, houseLight(), 0.35f, 0.35f, 16.0f));
        const auto acrossSlot = std::abs (local.x * axis.y - local.y * axis.x);
        head = over (head, grey (0.12f), coverage (acrossSlot - 0.55f, 0.8f * pixel));
        return over (c, head, coverage (d - screwRadius, pixel));
    }
} // namespace

Rgba ReelArtwork::shade (Vec2 s, float turn, float pixel, Edge edge) const
{
    const auto r = length (s);
    const auto solid = edge == Edge::solid;

    if (r > flangeRadius + (solid ? 2.0f * pixel : juce::jmax (1.0f, pixel)))
        return {};

    const auto q = rotateOnScreen (s, -turn);
    const auto inWindow = coverage (windowDistance (q), pixel);

    auto colour = inWindow > 0.0f ? packOrGap (s, turn, r, pixel) : Rgba{};
    if (inWindow < 1.0f)
        colour = over (colour, flange (s, q, turn, r, pixel), 1.0f - inWindow);

    return solid ? colour : withCoverage (colour, coverage (r - flangeRadius, pixel));
}

Rgba ReelArtwork::flange (Vec2 s, Vec2 q, float turn, float r, float pixel) const
{
    const auto light = houseLight();
    Vec3 n{0.0f, 0.0f, 1.0f};

    // The rolled rim at the edge of the flange.
    if (r > flangeRadius - rimWidth)
    {
        const auto t = (r - (flangeRadius - rimWidth)) / rimWidth * 2.0f - 1.0f;
        const auto k = 1.25f * t;
        n = normalise ({s.x / r * k, s.y / r * k, 1.0f});
    }

    // The edge of each window is rounded over into the cut.
    const auto dw = windowDistance (q);
    if (dw < 2.6f && dw > -1.0f)
    {
        const auto g = rotateOnScreen (windowGradient (q), turn);
        const auto k = 1.4f * smoothstep (2.6f, 0.0f, dw);
        n = normalise ({n.x - g.x * k, n.y - g.y * k, n.z});
    }

    const auto sheen = spunSheen (s, 0.34f) * smoothstep (8.0f, 40.0f, r);
    const auto rings = 0.6f * spin.value (r * 1.3f, 0.5f) + 0.4f * spin.value (r * 0.37f, 9.5f);
    const auto broad = std::exp (-std::pow (length ({s.x + 40.0f, s.y + 55.0f}) / 170.0f, 2.0f));

    auto shade = 0.64f + 0.16f * broad + litMetal (n, light, 0.24f, 0.16f, 22.0f) - 0.20f;
    shade += 0.26f * sheen + rings * (0.022f + 0.05f * sheen);

    auto c = scaled (Rgba{0.86f, 0.87f, 0.89f, 1.0f}, shade);
    c = hub (c, s, q, turn, r, pixel);
    return c;
}

/** Screws, boss, bore and the spindle's clamp. */
Rgba ReelArtwork::hub (Rgba c, Vec2 s, Vec2 q, float turn, float r, float pixel) const
{
    const auto light = houseLight();

    for (int k = 0; k < 3; ++k)
        c = hubScrew (c, q, turn, k, pixel);

    if (r > bossRadius + 1.5f)
        return c;

    // A raised boss with a bevelled edge, turned darker and finer than the flange.
    const Vec2 dir{r > 1.0e-3f ? s.x / r : 0.0f, r > 1.0e-3f ? s.y / r : 0.0f};
    auto bossNormal = Vec3{0, 0, 1};
    if (r > bossRadius - 2.5f)
    {
        const auto k = 1.1f;
        bossNormal = normalise ({dir.x * k, dir.y * k, 1.0f});
    }
    auto boss = grey (0.50f + litMetal (bossNormal, light, 0.30f, 0.25f, 20.0f) - 0.22f
                      + 0.03f * spin.value (r * 2.1f, 21.5f) + 0.12f * spunSheen (s, 0.35f));
    boss = scaled (boss,
                   1.0f
                       - 0.25f * smoothstep (bossRadius + 1.5f, bossRadius, r)
                           * (1.0f - coverage (r - bossRadius, pixel)));
    c = over (c, Rgba{0, 0, 0, 0.30f}, coverage (length ({s.x - 1.2f, s.y - 1.6f}) - bossRadius, 2.0f));
    c = over (c, boss, coverage (r - bossRadius, pixel));

    if (r > boreRadius + 1.5f)
        return c;

    // The bore, dark, with the spindle's three-armed clamp and its polished cap.
    auto bore = grey (0.07f + 0.06f * smoothstep (boreRadius, 4.0f, r));
    for (int k = 0; k < 3; ++k)
    {
        const Vec2 axis{std::cos (spokeAngle (k) + juce::MathConstants<float>::pi / 3.0f), std::sin (spokeAngle (k) + juce::MathConstants<float>::pi / 3.0f)};
        const auto dArm = sdCapsule (q, {0.0f, 0.0f}, {axis.x * 8.5f, axis.y * 8.5f}, 2.3f);
        const auto across = (q.x * axis.y - q.y * axis.x) / 2.3f;
        const auto armLight = rotateOnScreen ({axis.y, -axis.x}, turn);
        const auto n = normalise ({armLight.x * across * 0.8f, armLight.y * across * 0.8f, 1.0f});
        bore = over (bore, grey (0.40f + litMetal (n, light, 0.35f, 0.45f, 24.0f)), coverage (dArm, pixel));
    }
    const auto capN = normalise ({s.x / 4.5f * 0.9f, s.y / 4.5f * 0.9f, 1.0f});
    bore = over (bore, grey (0.48f + litMetal (capN, light, 0.3f, 0.6f, 30.0f)), coverage (r - 4.5f, pixel));
    bore = scaled (bore, 1.0f - 0.35f * smoothstep (boreRadius - 3.0f, boreRadius, r));
    return over (c, bore, coverage (r - boreRadius, pixel));
}

/** What shows through a window: the tape pack, or past its edge nothing at all. */
Rgba ReelArtwork::packOrGap (Vec2 s, float turn, float r, float pixel) const
{
    if (r > packOuter + 1.0f || r < packInner)
        return {};

    const auto light = houseLight();

    // The flange above throws its shadow onto the pack from the lit side.
    const Vec2 towardsLight{s.x + light.x / light.z * packDepth, s.y + light.y / light.z * packDepth};
    const auto above = rotateOnScreen (towardsLight, -turn);
    const auto open = smoothstep (-1.5f, 2.5f, -windowDistance (above));
    const auto lit = 0.45f + 0.55f * open;

    // Satin brown tape edges, wound in fine rings, with a broad sheen of their own.
    const auto wind = 0.55f * windings.value (r * 2.2f, 0.5f) + 0.45f * windings.value (r * 0.45f, 7.5f);
    const auto sheen = spunSheen (s, 0.45f);
    auto shade = 0.85f + 0.12f * wind + 0.55f * sheen;
    shade += 0.06f * speckle.value (r * 0.15f, 3.0f);

    auto c = scaled (Rgba{0.215f, 0.140f, 0.092f, 1.0f}, shade * lit);

    // The outermost turns catch a little more light; the edge itself is a fine dark line.
    c = lifted (c, 0.05f * smoothstep (packOuter - 4.0f, packOuter - 0.8f, r) * lit);
    c = scaled (c, 1.0f - 0.5f * smoothstep (packOuter - 1.2f, packOuter, r));
    return withCoverage (c, coverage (r - packOuter, pixel));
}

juce::Image ReelArtwork::paintFrame (int size, float turn, const juce::Image& background,
                                     const std::function<bool()>& shouldStop) const
{
    juce::Image frame (juce::Image::RGB, size, size, true);

    if (background.isValid())
        juce::Graphics (frame).drawImageAt (background, 0, 0);

    const auto pixel = cellSize / (float)size;
    const auto centre = 0.5f * cellSize;
    const auto reach = flangeRadius + 2.0f * pixel;
    juce::Image::BitmapData data (frame, juce::Image::BitmapData::readWrite);

    const auto toByte = [] (float v) { return (juce::uint8)juce::jlimit (0, 255, (int)std::floor (v * 255.0f + 0.5f)); };

    for (int y = 0; y < size; ++y)
    {
        if (shouldStop && shouldStop())
            return {};

        const auto sy = ((float)y + 0.5f) * pixel - centre;

        if (std::abs (sy) > reach)
            continue;

        for (int x = 0; x < size; ++x)
        {
            const Vec2 s{((float)x + 0.5f) * pixel - centre, sy};

            if (s.x * s.x + s.y * s.y > reach * reach)
                continue;

            const auto c = shade (s, turn, pixel, Edge::solid);
            auto* p = reinterpret_cast<juce::PixelRGB*> (data.getPixelPointer (x, y));
            const auto keep = 1.0f - c.a;
            p->setARGB (255, toByte (c.r + keep * (float)p->getRed() / 255.0f),
                        toByte (c.g + keep * (float)p->getGreen() / 255.0f),
                        toByte (c.b + keep * (float)p->getBlue() / 255.0f));
        }
    }

    return frame;
}

void ReelArtwork::paintEdge (juce::Image& image, int size, juce::Point<int> origin) const
{
    const auto pixel = cellSize / (float)size;
    const auto centre = 0.5f * cellSize;
    const auto inner = flangeRadius - 2.0f * pixel, outer = flangeRadius + 2.0f * pixel;
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const auto toByte = [] (float v) { return (juce::uint8)juce::jlimit (0, 255, (int)std::floor (v * 255.0f + 0.5f)); };

    for (int y = juce::jmax (0, -origin.y); y < size && y + origin.y < image.getHeight(); ++y)
    {
        for (int x = juce::jmax (0, -origin.x); x < size && x + origin.x < image.getWidth(); ++x)
        {
            const Vec2 s{((float)x + 0.5f) * pixel - centre, ((float)y + 0.5f) * pixel - centre};
            const auto r2 = s.x * s.x + s.y * s.y;

            if (r2 < inner * inner || r2 > outer * outer)
                continue;

            const auto c = shade (s, 0.0f, pixel, Edge::smoothed);
            auto* p = reinterpret_cast<juce::PixelRGB*> (data.getPixelPointer (x + origin.x, y + origin.y));
            const auto keep = 1.0f - c.a;
            p->setARGB (255, toByte (c.r + keep * (float)p->getRed() / 255.0f),
                        toByte (c.g + keep * (float)p->getGreen() / 255.0f),
                        toByte (c.b + keep * (float)p->getBlue() / 255.0f));
        }
    }
}

} // namespace kestrune
