/*
 * Draws an analogue level meter in three layers. The bottom layer is an opaque cached image of
 * everything that never moves: the panel behind the plate, the face with its scale, screws, hub,
 * lamp housing, badge and glare. The needle and clip lamp are painted live on every paint, and a
 * cached glass reflection is blended on top. The static geometry functions derive every position
 * from the width and height, so painting and repaint areas agree. resized drops both caches, and
 * rebuildCache builds them again; setLevel repaints only the bands the needle occupies and the
 * lamp's rectangle.
 */
#include "displays/VuMeterComponent.h"
#include "displays/CachedLayer.h"

#include "displays/MaterialSystem.h"

#include "BinaryData.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Face inset as a fraction of the meter's height; at a height of 150 it is 8 units on every side.
constexpr float kInsetRatio = 0.053333335f;

const juce::Colour kBlue{0xff1e4a8c};
const juce::Colour kRed{0xffb0342a};

// A scale mark at a level: major marks are 10 units long and 1.4 thick, minor ones 5 and 0.8.
struct Mark
{
    float db;
    bool major;
};

constexpr Mark kScaleMarks[] = {{-20.0f, true}, {-10.0f, true}, {-7.0f, true}, {-5.0f, true},
                                {-3.0f, true},  {0.0f, true},   {1.0f, false}, {3.0f, true}};

// The figures printed beside the marks: each major mark has one, the minor +1 mark none.
constexpr float kScaleNumbers[] = {-20.0f, -10.0f, -7.0f, -5.0f, -3.0f, 0.0f, 3.0f};

// Negative levels are blue; 0 dB and above are red, so the 0 mark and its figure belong to the red
// zone.
juce::Colour scaleColour (float db) { return db < 0.0f ? kBlue : kRed; }

void clipToFace (juce::Graphics& g, juce::Rectangle<float> face)
{
    juce::Path clip;
    clip.addRoundedRectangle (face, 3.0f);
    g.reduceClipRegion (clip);
}

void fillCircle (juce::Graphics& g, juce::Point<float> centre, float diameter)
{
    g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
}

juce::Path triangle (juce::Point<float> a, juce::Point<float> b, juce::Point<float> c)
{
    juce::Path path;
    path.addTriangle (a, b, c);
    return path;
}

/** The moving parts at a level: the needle's shadow, its tail behind the pivot and the needle. */
struct NeedleShape
{
    juce::Point<float> pivot;
    juce::Path shadow, tail, needle;
};

const juce::Point<float> kShadowDrop (2.5f, 2.5f);

/** The needle's centre line at a level, from the end of its tail behind the pivot to its tip. */
juce::Line<float> needleLine (const VuMeterComponent::Geometry& geo, float db)
{
    // The needle points along (sin a, -cos a), so angle 0 is straight up and positive angles lean
    // right. The tail reaches 0.14 of the needle's length behind the pivot, e.g. about 16 units
    // for a needle 114 long.
    const auto angle = VuMeterComponent::needleAngle (db);
    const juce::Point<float> along (std::sin (angle), -std::cos (angle));
    return {geo.pivot - along * (0.14f * geo.needleLength), geo.pivot + along * geo.needleLength};
}

NeedleShape needleShape (const VuMeterComponent::Geometry& geo, float db)
{
    // Three triangles on bases across the pivot: the needle, 5 units wide at its base; the tail, 7
    // wide, pointing back to the tail's end; and the shadow, the needle moved by kShadowDrop.
    const auto p = geo.pivot;
    const auto line = needleLine (geo, db);
    const auto tip = line.getEnd();
    const auto angle = VuMeterComponent::needleAngle (db);
    const juce::Point<float> across (std::cos (angle), std::sin (angle));
    const auto drop = kShadowDrop;

    return {p, triangle (p + drop + across * 2.5f, p + drop - across * 2.5f, tip + drop),
            triangle (p + across * 3.5f, p - across * 3.5f, line.getStart()),
            triangle (p + across * 2.5f, p - across * 2.5f, tip)};
}

juce::Rectangle<float> pivotCap (juce::Point<float> pivot) { return juce::Rectangle<float> (5.0f, 5.0f).withCentre (pivot); }

// Tints the face, then darkens it towards its corners with a radial vignette that stays clear out
// to 0.6 of the way to the corner. Last come 5-unit inner shadows along the top and left edges, so
// the face looks sunk into the plate.
void paintFaceTreatment (juce::Graphics& g, juce::Rectangle<float> face)
{
    g.setColour (juce::Colour (0x26ede6d2));
    g.fillRect (face);

    juce::ColourGradient vignette (juce::Colours::transparentBlack, face.getCentre(), juce::Colour (0x3d241e14),
                                   face.getBottomLeft(), true);
    vignette.addColour (0.6, juce::Colours::transparentBlack);
    g.setGradientFill (vignette);
    g.fillRect (face);

    const auto x = face.getX();
    const auto y = face.getY();
    g.setGradientFill (
        juce::ColourGradient (juce::Colour (0x80000000), x, y, juce::Colours::transparentBlack, x, y + 5.0f, false));
    g.fillRect (juce::Rectangle<float> (x, y, face.getWidth(), 6.0f));
    g.setGradientFill (
        juce::ColourGradient (juce::Colour (0x66000000), x, y, juce::Colours::transparentBlack, x + 5.0f, y, false));
    g.fillRect (juce::Rectangle<float> (x, y, 6.0f, face.getHeight()));
}

void paintScale (juce::Graphics& g, const VuMeterComponent::Geometry& geo)
{
    // Draws the red arc from 0 to +3 dB on the scale radius, the marks running inwards from it,
    // the figures 13 units outside it and the VU legend above the pivot at 0.57 of the needle's
    // length.
    const auto pivot = geo.pivot;
    const auto r = geo.scaleRadius;

    juce::Path redZone;
    redZone.addCentredArc (pivot.x, pivot.y, r, r, 0.0f, VuMeterComponent::scaleAngle (0.0f),
                           VuMeterComponent::scaleAngle (3.0f), true);
    g.setColour (kRed);
    g.strokePath (redZone, juce::PathStrokeType (4.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    for (const auto& mark : kScaleMarks)
    {
        const auto angle = VuMeterComponent::scaleAngle (mark.db);
        const auto length = mark.major ? 10.0f : 5.0f;
        g.setColour (scaleColour (mark.db));
        // Each mark ends on the scale radius and starts its own length further in, so major and
        // minor marks share an outer edge.
        g.drawLine (juce::Line<float> (VuMeterComponent::pointOnScale (pivot, r - length, angle),
                                       VuMeterComponent::pointOnScale (pivot, r, angle)),
                    mark.major ? 1.4f : 0.8f);
    }

    g.setFont (juce::Font (9.0f, juce::Font::bold));

    for (auto value : kScaleNumbers)
    {
        const auto at = VuMeterComponent::pointOnScale (pivot, r + 13.0f, VuMeterComponent::scaleAngle (value));
        g.setColour (scaleColour (value));
        // A 24 x 13 box centred on the figure's point, truncated to whole units.
        g.drawText (VuMeterComponent::scaleNumber (value),
                    juce::Rectangle<int> ((int)(at.x - 12.0f), (int)(at.y - 7.0f), 24, 13),
                    juce::Justification::centred, true);
    }

    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.setColour (juce::Colour (0xcc1e4a8c));
    g.drawText ("VU",
                juce::Rectangle<int> ((int)(pivot.x - 8.0f), (int)(pivot.y - 0.57f * geo.needleLength - 6.0f), 16, 12),
                juce::Justification::centred, true);
}

void paintScrewHead (juce::Graphics& g, juce::Point<float> c)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff5b8ad0), c.x - 1.0f, c.y - 1.0f,
                                             juce::Colour (0xff2e5ea0), c.x + 2.0f, c.y + 2.0f, true));
    fillCircle (g, c, 7.0f);
    g.setColour (juce::Colour (0xcc16325e));
    g.drawEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre (c), 0.6f);
    g.setColour (juce::Colour (0xe60e2445));
    g.drawLine (c.x - 2.0f, c.y, c.x + 2.0f, c.y, 0.7f);
    g.drawLine (c.x, c.y - 2.0f, c.x, c.y + 2.0f, 0.7f);
}

void paintHub (juce::Graphics& g, juce::Point<float> p)
{
    g.setColour (juce::Colour (0xff282828));
    fillCircle (g, p, 13.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffd8d8de), p.x - 5.5f, p.y - 5.5f,
                                             juce::Colour (0xff707078), p.x + 5.5f, p.y + 5.5f, false));
    g.drawEllipse (juce::Rectangle<float> (12.0f, 12.0f).withCentre (p), 1.5f);
    g.setColour (juce::Colour (0xb2eeeef4));
    g.fillEllipse (p.x - 3.5f, p.y - 4.5f, 4.0f, 2.5f);
    g.setColour (juce::Colour (0xff181820));
    fillCircle (g, p, 5.0f);
}

/** The lamp's left edge: far enough in from the meter's right edge for the panel's corner screw
    and its shadow to stay clear of it. */
constexpr float kLampInset = 59.0f;

void paintLampHousing (juce::Graphics& g, float w)
{
    // The housing is a 10-unit circle 7 units from the top. captionAreas gets a height of 0
    // because the caption beside the lamp depends only on the width.
    const auto x = w - kLampInset;
    g.setColour (juce::Colour (0xff2a2020));
    g.fillEllipse (x, 7.0f, 10.0f, 10.0f);
    g.setColour (juce::Colour (0xff484848));
    g.drawEllipse (x, 7.0f, 10.0f, 10.0f, 0.8f);
    // The caption sits left of the lamp: below it the panel's corner screw would cover it.
    g.setFont (juce::Font (7.0f));
    g.setColour (juce::Colour (0xb2888080));
    g.drawText ("CLIP", VuMeterComponent::captionAreas (w, 0.0f).clipCaption.toNearestInt(),
                juce::Justification::centredRight, true);
}

void paintBadge (juce::Graphics& g, juce::Rectangle<float> badge, const juce::String& name)
{
    // The box is fixed at 44 x 16 units, the size captionAreas gives the badge; only its top-left
    // corner is taken from the rectangle.
    const auto b = badge.getTopLeft();
    g.setColour (juce::Colour (0xe60a0c10));
    g.fillRoundedRectangle (b.x, b.y, 44.0f, 16.0f, 2.5f);
    g.setColour (juce::Colour (0x8c1e4a8c));
    g.drawRoundedRectangle (b.x + 0.5f, b.y + 0.5f, 43.0f, 15.0f, 2.0f, 0.7f);
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    g.setColour (juce::Colour (0xfff0ead9));
    g.drawText (name, juce::Rectangle<int> ((int)b.x, (int)b.y, 44, 16), juce::Justification::centred, false);
}

void paintGlare (juce::Graphics& g, juce::Rectangle<float> f)
{
    // A faint highlight triangle from the face's top-left corner, half the width along the top and
    // 0.7 of the height down the left. Light top and left edges and dark bottom and right edges
    // then read as the bevel of the glass.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x1affffff), f.getX(), f.getY(),
                                             juce::Colours::white.withAlpha ((juce::uint8)0), f.getCentreX(),
                                             f.getCentreY(), false));
    g.fillPath (triangle (f.getTopLeft(), {f.getX() + 0.5f * f.getWidth(), f.getY()},
                          {f.getX(), f.getY() + 0.7f * f.getHeight()}));

    g.setColour (juce::Colour (0x1affffff));
    g.drawLine (f.getX(), f.getY() + 1.0f, f.getRight(), f.getY() + 1.0f, 1.4f);
    g.drawLine (f.getX() + 1.0f, f.getY(), f.getX() + 1.0f, f.getBottom(), 1.2f);
    g.setColour (juce::Colour (0x26000000));
    g.drawLine (f.getX(), f.getBottom() - 1.0f, f.getRight(), f.getBottom() - 1.0f, 1.0f);
    g.drawLine (f.getRight() - 1.0f, f.getY(), f.getRight() - 1.0f, f.getBottom(), 1.0f);
}
} // namespace

// The plate is decoded from the embedded data for each meter; if loading fails the image is
// invalid and paintStaticLayer skips it.
VuMeterComponent::VuMeterComponent (const juce::String& meterName) :
    name (meterName),
    plate (juce::ImageFileFormat::loadFrom (BinaryData::meter_plate_png, (size_t)BinaryData::meter_plate_pngSize))
{
    // Declared opaque, so nothing behind the meter is painted first; paint starts with the cached
    // layer over the whole bounds.
    setOpaque (true);
}

VuMeterComponent::~VuMeterComponent() = default;

VuMeterComponent::Geometry VuMeterComponent::geometry (float width, float height) noexcept
{
    // Everything scales with the height. E.g. a 300 x 150 meter has the face at (8, 8, 284, 134)
    // and the pivot at (150, 145), below the face's bottom at 142. Its needle is 114 long and its
    // scale radius about 99.2.
    const auto inset = kInsetRatio * height;
    const auto length = 0.76f * height;
    return {{inset, inset, width - 2.0f * inset, height - 2.0f * inset},
            {width / 2.0f, height - 5.0f},
            length,
            0.87f * length};
}

float VuMeterComponent::scaleAngle (float db) noexcept
{
    // Maps -20 to +3 dB linearly onto -60 to +60 degrees from vertical; e.g. 0 dB gives u = 20/23,
    // about 44.3 degrees right of vertical.
    const auto u = (db + 20.0f) / 23.0f;
    return (u * 120.0f - 60.0f) * juce::MathConstants<float>::pi / 180.0f;
}

float VuMeterComponent::needleAngle (float db) noexcept
{
    // At rest the needle lies on its stop, a few degrees below the scale's first mark, so that it
    // covers neither the "-20" figure nor its mark; the bottom decibel of the sweep is drawn out
    // to reach the stop, and from -19 dB up the needle shows the level exactly. Written so that
    // a level that is not a number rests the needle.
    const auto u = (db + 20.0f) / 23.0f;

    if (!(u > 0.0f))
        return restAngle;

    // Levels above +3 dB pin the needle at the scale's end, +60 degrees.
    const auto angle = (juce::jmin (u, 1.0f) * 120.0f - 60.0f) * juce::MathConstants<float>::pi / 180.0f;
    constexpr auto bottomDecibel = 1.0f / 23.0f;
    // Below -19 dB a share of the gap between the rest stop and the -20 mark is added. At -19.5
    // dB, halfway down the bottom decibel, half the gap is added, and at -19 dB none, so the curve
    // meets the scale without a jump. As u falls to zero the needle reaches restAngle.
    return u < bottomDecibel ? angle + (restAngle - scaleAngle (-20.0f)) * (1.0f - u / bottomDecibel) : angle;
}

juce::Point<float> VuMeterComponent::pointOnScale (juce::Point<float> pivot, float r, float angle) noexcept
{
    return {pivot.x + r * std::sin (angle), pivot.y - r * std::cos (angle)};
}

juce::String VuMeterComponent::scaleNumber (float db)
{
    // Truncates towards zero and prefixes + only above zero: 3 gives "+3", -7 gives "-7", 0 gives
    // "0".
    const auto whole = (int)db;
    return (db > 0.0f ? "+" : "") + juce::String (whole);
}

juce::Rectangle<int> VuMeterComponent::faceBand (int width, int height) noexcept
{
    // The full-width strip between the face's top and bottom insets, in whole units and clipped to
    // the component. Truncating the inset can make it up to two units taller than the float face.
    const auto inset = (int)((float)height * kInsetRatio);
    return juce::Rectangle<int> (0, inset, width, height - 2 * inset).getIntersection ({width, height});
}

juce::Rectangle<int> VuMeterComponent::hubSlot (int width, int height) noexcept
{
    // A 48-unit strip centred on the pivot, from one unit above the face's bottom edge down to the
    // component's bottom. It therefore overlaps the face and contains the pivot that lies below
    // it.
    const auto geo = geometry ((float)width, (float)height);
    const auto top = (int)geo.face.getBottom() - 1;
    return juce::Rectangle<int> ((int)geo.pivot.x - 24, top, 48, height - top).getIntersection ({width, height});
}

juce::RectangleList<int> VuMeterComponent::needleAreas (int width, int height, float fromDb, float toDb)
{
    // The shapes lie along the line from the tail's end to the tip, at most 3.5 units to either
    // side of it (the tail's base), and again 2.5 units lower and to the right (the shadow); the
    // pivot cap lies on the line. Every point of them is within `reach` of one of these lines.
    constexpr int bandHeight = 16;
    constexpr float reach = 3.5f + 2.0f; // plus a margin for edge smoothing
    const auto geo = geometry ((float)width, (float)height);

    // Only the old and new positions matter: the old one is erased and the new one drawn, each
    // with its shadow copy.
    std::vector<juce::Line<float>> lines;
    for (auto db : {fromDb, toDb})
    {
        const auto line = needleLine (geo, db);
        lines.push_back (line);
        lines.push_back ({line.getStart() + kShadowDrop, line.getEnd() + kShadowDrop});
    }

    auto top = (float)height, bottom = 0.0f;
    for (const auto& line : lines)
    {
        top = juce::jmin (top, line.getStartY(), line.getEndY());
        bottom = juce::jmax (bottom, line.getStartY(), line.getEndY());
    }

    juce::RectangleList<int> areas;
    // E.g. lines spanning y = 40 to 150 give bands floor(34.5 / 16) = 2 through floor(155.5 / 16)
    // = 9, eight strips of 16 rows. Bands reaching past the bottom are clipped away below.
    const auto firstBand = juce::jmax (0, (int)std::floor ((top - reach) / (float)bandHeight));
    const auto lastBand = (int)std::floor ((bottom + reach) / (float)bandHeight);

    for (int band = firstBand; band <= lastBand; ++band)
    {
        const auto y0 = (float)(band * bandHeight) - reach;
        const auto y1 = (float)((band + 1) * bandHeight) + reach;

        // The stretches of x that the lines cover within these rows, joined where they meet.
        std::vector<juce::Range<float>> spans;
        for (const auto& line : lines)
        {
            const auto a = line.getStart(), b = line.getEnd();
            auto t0 = 0.0f, t1 = 1.0f;

            // Clips the segment to the band's rows widened by reach: it solves for where the line
            // crosses y0 and y1, then limits the result to the segment's 0..1. A horizontal line
            // is kept whole only when it lies within those rows.
            if (b.y != a.y)
            {
                const auto ta = (y0 - a.y) / (b.y - a.y), tb = (y1 - a.y) / (b.y - a.y);
                t0 = juce::jmax (0.0f, juce::jmin (ta, tb));
                t1 = juce::jmin (1.0f, juce::jmax (ta, tb));
            }
            else if (a.y < y0 || a.y > y1)
            {
                continue;
            }

            // t0 > t1 when the segment lies wholly above or below these rows.
            if (t0 > t1)
                continue;

            const auto x0 = a.x + (b.x - a.x) * t0, x1 = a.x + (b.x - a.x) * t1;
            // The covered x range is widened by reach on both sides, matching the widening of the
            // rows.
            spans.push_back (juce::Range<float> (juce::jmin (x0, x1), juce::jmax (x0, x1)).expanded (reach));
        }

        std::sort (spans.begin(), spans.end(), [] (auto p, auto q) { return p.getStart() < q.getStart(); });

        // After sorting by start, overlapping or touching spans are merged. Each band thus gives
        // one rectangle per separate cluster of lines, rounded outwards to whole units.
        for (size_t i = 0; i < spans.size();)
        {
            auto joined = spans[i++];
            while (i < spans.size() && spans[i].getStart() <= joined.getEnd())
                joined = joined.getUnionWith (spans[i++]);

            const auto left = (int)std::floor (joined.getStart());
            const auto right = (int)std::ceil (joined.getEnd());
            const auto area = juce::Rectangle<int> (left, band * bandHeight, right - left, bandHeight)
                                  .getIntersection ({width, height});

            if (!area.isEmpty())
                areas.addWithoutMerging (area);
        }
    }

    return areas;
}

juce::Rectangle<int> VuMeterComponent::lampArea (int width, int height) noexcept
{
    // Covers the lit lamp's glow, drawn at (x - 2, 5) and 14 units across, with a margin. The
    // rectangle runs from 9 units left of the housing to 19 right of it, rows 5 to 25.
    return juce::Rectangle<int> (width - (int)kLampInset - 9, 5, 28, 20).getIntersection ({width, height});
}

VuMeterComponent::CaptionAreas VuMeterComponent::captionAreas (float width, float height) noexcept
{
    // Four rectangles: the caption ending 4 units left of the lamp, the lamp's housing, the 44 x
    // 16 badge near the face's bottom-left and the 84 x 10 reference caption near its
    // bottom-right. The first two depend only on the width.
    const auto face = geometry (width, height).face;
    const auto lampX = width - kLampInset;
    return {{lampX - 26.0f, 7.0f, 22.0f, 10.0f},
            {lampX, 7.0f, 10.0f, 10.0f},
            {face.getX() + 35.0f, face.getBottom() - 25.0f, 44.0f, 16.0f},
            {face.getRight() - 119.0f, face.getBottom() - 14.0f, 84.0f, 10.0f}};
}

void VuMeterComponent::setLevel (float newLevelDb, bool newClipLampOn)
{
    const auto lampChanged = newClipLampOn != clipLampOn;
    // Compares needle angles, not levels. A change that leaves the needle where it was, such as
    // between two levels below -20 dB or two above +3 dB, repaints nothing for the needle.
    const auto needleMoved = needleAngle (newLevelDb) != needleAngle (levelDb);
    const auto previousDb = levelDb;
    levelDb = newLevelDb;
    clipLampOn = newClipLampOn;

    // With no size yet, the new values are stored and the whole component is marked instead of
    // computing areas from an empty geometry.
    if (getWidth() <= 0 || getHeight() <= 0)
    {
        repaint();
        return;
    }

    if (needleMoved)
    {
        for (auto area : needleAreas (getWidth(), getHeight(), previousDb, newLevelDb))
            repaint (area);
    }

    if (lampChanged)
        repaint (lampArea (getWidth(), getHeight()));
}

void VuMeterComponent::resized()
{
    // Both layers depend on the size; until rebuildCache runs again, paint finds the glass invalid
    // and draws the reflection directly.
    cache = juce::Image();
    glass = juce::Image();
}

// Takes the meter's position in its parent as its place on the panel.
void VuMeterComponent::rebuildCache (const juce::Image& faceplate) { rebuildCache (faceplate, getPosition()); }

void VuMeterComponent::rebuildCache (const juce::Image& faceplate, juce::Point<int> panelPosition)
{
    const auto w = (float)getWidth();
    const auto h = (float)getHeight();

    // A meter under one unit in either dimension builds nothing.
    if (w < 1.0f || h < 1.0f)
        return;

    const auto s = renderScale;
    // Every pixel of the layer is opaque (it starts from a solid fill), so it is kept without an
    // alpha channel: each repaint then copies its pixels instead of blending them.
    juce::Image image (juce::Image::RGB, juce::roundToInt (w * s), juce::roundToInt (h * s), true);

    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff2a2a2e));

        // The panel behind the meter, pixel for pixel: it shows through the plate's corners.
        if (faceplate.isValid())
            g.drawImageAt (faceplate, -juce::roundToInt ((float)(panelPosition.x - faceplateOrigin.x) * s),
                           -juce::roundToInt ((float)(panelPosition.y - faceplateOrigin.y) * s));
        else
            g.fillAll (juce::Colour (0xfff0ead9));

        // From here drawing is in units, so the static layer comes out at the render scale.
        g.addTransform (juce::AffineTransform::scale (s));
        paintStaticLayer (g, w, h);
    }

    // The glass over the needle never changes either: rendered once and blended over it.
    juce::Image sheen (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);

    {
        juce::Graphics g (sheen);
        g.addTransform (juce::AffineTransform::scale (s));
        MaterialSystem::glassReflection (g, geometry (w, h).face, 3.0f);
    }

    cache = image;
    glass = sheen;
    // clearGlass is derived from the new sheen and handed to drawCachedLayer with it, so it is
    // recomputed with every new glass.
    clearGlass = kestrune::transparentTiles (glass);
}

void VuMeterComponent::paintStaticLayer (juce::Graphics& g, float w, float h) const
{
    // Painted in units into the cache. The plate is stretched to the whole-unit size, and the
    // tint, scale and reference caption are clipped to the face's rounded outline. Then come the
    // frame pieces, and last the glare, clipped to the face again.
    const auto geo = geometry (w, h);
    const auto face = geo.face;

    if (plate.isValid())
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.setOpacity (1.0f);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (plate, juce::Rectangle<float> (0.0f, 0.0f, (float)(int)w, (float)(int)h));
    }

    {
        juce::Graphics::ScopedSaveState saved (g);
        clipToFace (g, face);
        paintFaceTreatment (g, face);
        paintScale (g, geo);

        g.setFont (juce::Font (7.5f));
        g.setColour (juce::Colour (0x661e4a8c));
        g.drawText ("0 VU = +4 dBu", captionAreas (w, h).reference.toNearestInt(), juce::Justification::centredRight,
                    true);
    }

    // Two screws 11 units either side of the pivot, centred one unit above the bottom edge.
    paintScrewHead (g, {geo.pivot.x - 11.0f, h - 1.0f});
    paintScrewHead (g, {geo.pivot.x + 11.0f, h - 1.0f});
    paintHub (g, geo.pivot);
    paintLampHousing (g, w);
    paintBadge (g, captionAreas (w, h).badge, name);

    juce::Graphics::ScopedSaveState saved (g);
    clipToFace (g, face);
    paintGlare (g, face);
}

void VuMeterComponent::paint (juce::Graphics& g)
{
    // Draws the cached layer, then the live needle, pivot cap and lamp, and the glass last so that
    // it lies over the needle.
    const auto w = (float)getWidth();
    const auto h = (float)getHeight();

    kestrune::drawCachedLayer (g, cache, getLocalBounds().toFloat());

    const auto geo = geometry (w, h);
    const auto shape = needleShape (geo, levelDb);

    {
        // The needle is clipped to the face and to the slot below it down to the hub on the
        // frame, so that it stays attached to its pivot.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addRoundedRectangle (geo.face, 3.0f);
        // The path holds both the face and the slot, and clipping to it lets the tail and base
        // reach the pivot below the face.
        clip.addRectangle (hubSlot (w, h).toFloat());
        g.reduceClipRegion (clip);

        g.setColour (juce::Colour (0x38000000));
        g.fillPath (shape.shadow);

        g.setColour (juce::Colour (0xff252020));
        g.fillPath (shape.tail);

        g.setColour (kBlue);
        g.fillPath (shape.needle);
    }

    // A 5-unit cap over the point where the three triangles meet.
    g.setColour (juce::Colour (0xff181820));
    g.fillEllipse (pivotCap (shape.pivot));

    // The lit lamp: a translucent glow, the red lamp over the housing's circle, its rim redrawn
    // and a small highlight. Unlit, the housing painted into the cache shows.
    if (clipLampOn)
    {
        const auto x = w - kLampInset;
        g.setColour (juce::Colour (0x4cd8433a));
        g.fillEllipse (x - 2.0f, 5.0f, 14.0f, 14.0f);
        g.setColour (juce::Colour (0xffd8433a));
        g.fillEllipse (x, 7.0f, 10.0f, 10.0f);
        g.setColour (juce::Colour (0xff484848));
        g.drawEllipse (x, 7.0f, 10.0f, 10.0f, 0.8f);
        g.setColour (juce::Colour (0x73ffffff));
        g.fillEllipse (x + 2.5f, 8.5f, 4.0f, 2.5f);
    }

    // Without a built glass layer the reflection is painted directly on every paint.
    if (glass.isValid())
        kestrune::drawCachedLayer (g, glass, getLocalBounds().toFloat(), clearGlass);
    else
        MaterialSystem::glassReflection (g, geo.face, 3.0f);
}
