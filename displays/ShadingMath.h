#pragma once

#include <algorithm>
#include <cmath>

/** Small vector and shading helpers for artwork painted pixel by pixel: the asset generator's
    painters and the tape reels, which paint their frames at the display's own density.

    Everything here is plain single-precision arithmetic on values, so a painter that only
    uses these helpers and a seeded NoiseField draws the same pixels on every run.
*/
namespace kestrune::shading
{

/** A colour with premultiplied alpha, each channel 0..1. */
struct Rgba
{
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

struct Vec2
{
    float x = 0.0f, y = 0.0f;
};

struct Vec3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

inline float clamp01 (float v) { return std::min (1.0f, std::max (0.0f, v)); }
inline float mixf (float a, float b, float t) { return a + (b - a) * t; }

inline float smoothstep (float edge0, float edge1, float v)
{
    const auto t = clamp01 ((v - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

inline float length (Vec2 v) { return std::sqrt (v.x * v.x + v.y * v.y); }

inline Vec3 normalise (Vec3 v)
{
    const auto len = std::sqrt (v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / len, v.y / len, v.z / len};
}

inline float dot (Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

/** An opaque colour from 0..255 components. */
inline Rgba rgb (int r, int g, int b) { return {(float)r / 255.0f, (float)g / 255.0f, (float)b / 255.0f, 1.0f}; }

/** Opaque grey. */
inline Rgba grey (float v) { return {v, v, v, 1.0f}; }

/** Linear blend of two colours (premultiplied, so alpha blends too). */
inline Rgba mix (Rgba a, Rgba b, float t)
{
    return {mixf (a.r, b.r, t), mixf (a.g, b.g, t), mixf (a.b, b.b, t), mixf (a.a, b.a, t)};
}

/** The colour with every channel (not alpha) multiplied by k. */
inline Rgba scaled (Rgba c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

/** The colour with v added to every channel, weighted by its alpha. */
inline Rgba lifted (Rgba c, float v) { return {c.r + v * c.a, c.g + v * c.a, c.b + v * c.a, c.a}; }

/** Source-over compositing of `top`, seen through `coverage`, onto `bottom`. */
inline Rgba over (Rgba bottom, Rgba top, float coverage = 1.0f)
{
    const auto k = clamp01 (coverage);
    const auto keep = 1.0f - top.a * k;
    return {bottom.r * keep + top.r * k, bottom.g * keep + top.g * k, bottom.b * keep + top.b * k,
            bottom.a * keep + top.a * k};
}

/** The colour scaled to the given coverage (a straight multiply of all four channels). */
inline Rgba withCoverage (Rgba c, float coverage)
{
    const auto k = clamp01 (coverage);
    return {c.r * k, c.g * k, c.b * k, c.a * k};
}

/** Pixel coverage of a shape from its signed distance (negative inside), for a filter `pixel` wide. */
inline float coverage (float distance, float pixel) { return clamp01 (0.5f - distance / pixel); }

/** Signed distance to a circle about the origin. */
inline float sdCircle (Vec2 p, float radius) { return length (p) - radius; }

/** Signed distance to a rectangle of half size (hx, hy) about the origin with rounded corners. */
inline float sdRoundedBox (Vec2 p, float hx, float hy, float corner)
{
    const auto qx = std::abs (p.x) - hx + corner;
    const auto qy = std::abs (p.y) - hy + corner;
    const auto outside = length ({std::max (qx, 0.0f), std::max (qy, 0.0f)});
    return outside + std::min (std::max (qx, qy), 0.0f) - corner;
}

/** Signed distance to a segment a-b thickened to a capsule of the given radius. */
inline float sdCapsule (Vec2 p, Vec2 a, Vec2 b, float radius)
{
    const Vec2 pa{p.x - a.x, p.y - a.y}, ba{b.x - a.x, b.y - a.y};
    const auto h = clamp01 ((pa.x * ba.x + pa.y * ba.y) / (ba.x * ba.x + ba.y * ba.y));
    return length ({pa.x - ba.x * h, pa.y - ba.y * h}) - radius;
}

/** Intersection of two shapes given by their distances, with the convex corners rounded by r. */
inline float roundIntersection (float a, float b, float r)
{
    const auto ux = std::max (a + r, 0.0f), uy = std::max (b + r, 0.0f);
    return std::min (std::max (a, b), -r) + length ({ux, uy});
}

/** Rotates p by `angle` radians counter-clockwise as seen on a y-down screen. */
inline Vec2 rotateOnScreen (Vec2 p, float angle)
{
    const auto c = std::cos (angle), s = std::sin (angle);
    return {p.x * c + p.y * s, -p.x * s + p.y * c};
}

/** The house light: from the upper left, in front of the panel (x right, y down, z out). */
inline Vec3 houseLight() { return normalise ({-0.45f, -0.72f, 0.62f}); }

/** Lambert plus a Blinn highlight for a surface normal n under light l, viewed head-on. */
inline float litMetal (Vec3 n, Vec3 l, float diffuse, float specular, float shininess)
{
    const auto h = normalise ({l.x, l.y, l.z + 1.0f});
    const auto lambert = std::max (0.0f, dot (n, l));
    const auto spec = std::pow (std::max (0.0f, dot (n, h)), shininess);
    return diffuse * lambert + specular * spec;
}

/** The normal of a bevel that slopes by `slope` (rise per run) towards the outward direction g. */
inline Vec3 bevelNormal (Vec2 g, float slope) { return normalise ({-g.x * slope, -g.y * slope, 1.0f}); }
} // namespace kestrune::shading
