/*
 * Draws the static deck's parts into a juce::Graphics in design units: brushed textures, bezels,
 * reel rims, guide rollers, tape strands, the tape's centre line and the meter windows. The local
 * helpers take circles by centre and radius and build the paths used as clip rings. Brushed
 * textures draw their tones from a juce::Random seeded by the caller or by an area's position, so
 * the same seed gives the same strokes on every redraw. Frames are filled through an even-odd clip
 * of an outer and an inner shape, so the fill lands only on the band between them.
 */
#include "editor/DeckDrawing.h"

#include "editor/DeckPalette.h"

namespace kestrune
{

namespace
{

    // Each call uses one boolean of the generator, so the order of calls fixes every stroke's
    // tone.
    juce::Colour brushTone (juce::Random& random, juce::uint8 alpha)
    {
        return (random.nextBool() ? juce::Colours::white : juce::Colours::black).withAlpha (alpha);
    }

    juce::Path roundedRectangle (juce::Rectangle<float> area, float corner)
    {
        juce::Path path;
        path.addRoundedRectangle (area, corner);
        return path;
    }

    // The bounding box is the square of side 2r around the centre; used to build clip rings.
    juce::Path circle (float cx, float cy, float r)
    {
        juce::Path path;
        path.addEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);
        return path;
    }

    void fillCircle (juce::Graphics& g, float cx, float cy, float r)
    {
        g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);
    }

    void strokeCircle (juce::Graphics& g, float cx, float cy, float r, float width)
    {
        g.drawEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r, width);
    }

    void strokeRounded (juce::Graphics& g, juce::Rectangle<float> area, float corner, float width, juce::Colour colour)
    {
        g.setColour (colour);
        g.drawRoundedRectangle (area, corner, width);
    }

    juce::ColourGradient linear (juce::Colour from, float x1, float y1, juce::Colour to, float x2, float y2)
    {
        return juce::ColourGradient (from, x1, y1, to, x2, y2, false);
    }

    void strokeCurved (juce::Graphics& g, const juce::Path& path, float width, juce::Colour colour)
    {
        g.setColour (colour);
        g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
} // namespace

// x advances in whole units from area.getX(), but each column is placed at the truncated x: for
// area.x = 10.5 the columns start at 10, 11, 12 and so on, one generator draw per column.
void drawBrushedColumns (juce::Graphics& g, juce::Rectangle<float> area, juce::int64 seed, juce::uint8 alpha)
{
    juce::Random random (seed);

    for (auto x = area.getX(); x < area.getRight(); x += 1.0f)
    {
        g.setColour (brushTone (random, alpha));
        g.fillRect (juce::Rectangle<float> ((float)(int)x, area.getY(), 1.0f, area.getHeight()));
    }
}

// Unlike the columns, rows keep the fractional y; step must be above zero, as it is the loop's
// only advance.
void drawBrushedRows (juce::Graphics& g, juce::Rectangle<float> area, int step, juce::int64 seed, juce::uint8 alpha)
{
    juce::Random random (seed);

    for (auto y = area.getY(); y < area.getBottom(); y += (float)step)
    {
        g.setColour (brushTone (random, alpha));
        g.fillRect (juce::Rectangle<float> (area.getX(), y, area.getWidth(), 1.0f));
    }
}

// The gradient is vertical, so the colour depends on y alone, and rows beyond either end take that
// end's colour. With fromY 100 and toY 120, the row at 110 shows the colour at about half its
// alpha.
void fillShadeBand (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float fromY, float toY)
{
    g.setGradientFill (linear (colour, area.getX(), fromY, juce::Colours::transparentBlack, area.getX(), toY));
    g.fillRect (area);
}

// A new sub-path each time, so consecutive arcs are not joined to earlier strokes.
void strokeArc (juce::Graphics& g, float cx, float cy, float r, float from, float to, float width, juce::Colour colour)
{
    juce::Path arc;
    arc.addCentredArc (cx, cy, r, r, 0.0f, from, to, true);
    g.setColour (colour);
    g.strokePath (arc, juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// The outer edge lies 9 units out with a corner of corner + 9, which keeps the frame 9 units wide
// round the bends as well as along the sides.
void drawBrushedBezel (juce::Graphics& g, juce::Rectangle<float> area, float corner)
{
    const auto outer = area.expanded (9.0f);

    {
        // The save state restores the clip at the end of the block, so the two outlines below are
        // not cut to the ring.
        juce::Graphics::ScopedSaveState saved (g);
        auto ring = roundedRectangle (outer, corner + 9.0f);
        ring.addRoundedRectangle (area, corner);
        ring.setUsingNonZeroWinding (false);
        g.reduceClipRegion (ring);

        // Lit diagonally: highlight at the top-left corner, mid tone halfway, shadow at the
        // bottom-right.
        auto gradient = linear (kAlHi, outer.getX(), outer.getY(), kAlLo, outer.getRight(), outer.getBottom());
        gradient.addColour (0.5, kAlMid);
        g.setGradientFill (gradient);
        g.fillRect (outer);

        // The same columns as drawBrushedColumns over `outer`, but only where the ring can be:
        // across the hole, only down to just past its rounded corners and up from just above
        // them (the cut lies in the clipped-out hole, so the pixels are the same).
        juce::Random random ((juce::int64) (int)(53.0f * area.getX() + 71.0f * area.getY()));
        // topEnd and bottomStart mark where the hole's rounded corners end, 2 units further in;
        // between them every pixel of a column inside the hole is clipped out anyway. A hole no
        // taller than 2 corner + 4 leaves no gap, and full columns are drawn.
        const auto topEnd = area.getY() + corner + 2.0f, bottomStart = area.getBottom() - corner - 2.0f;
        for (auto x = outer.getX(); x < outer.getRight(); x += 1.0f)
        {
            // The tone is drawn before the branch, so each column uses exactly one value, in the
            // same order as drawBrushedColumns.
            g.setColour (brushTone (random, 0x0d));
            const juce::Rectangle<float> column ((float)(int)x, outer.getY(), 1.0f, outer.getHeight());

            if (column.getRight() <= area.getX() || column.getX() >= area.getRight() || topEnd >= bottomStart)
            {
                g.fillRect (column);
                continue;
            }

            // Only the part above topEnd and the part below bottomStart are filled.
            g.fillRect (column.withBottom (topEnd));
            g.fillRect (column.withTop (bottomStart));
        }
    }

    // Drawn after the clip is restored: a light line on the outer edge and a dark one on the
    // hole's edge.
    strokeRounded (g, outer, corner + 9.0f, 1.0f, kAlHi.withAlpha ((juce::uint8)0x8c));
    strokeRounded (g, area, corner, 1.6f, juce::Colour (0x80000000));
}

void drawReelRim (juce::Graphics& g, float cx)
{
    // The shadow discs sit 9 right and 14 below the rim's centre (405 + 14 = 419). They are drawn
    // darkest and smallest first; where they overlap their alphas add up, so the shadow is deepest
    // near the middle and fades outwards.
    constexpr float cy = 405.0f;
    const float shadowRadii[] = {206.0f, 210.0f, 214.0f, 218.0f, 222.0f};
    const juce::uint32 shadowColours[] = {0x4c000000, 0x3d000000, 0x2e000000, 0x1f000000, 0x0f000000};

    for (int i = 0; i < 5; ++i)
    {
        g.setColour (juce::Colour (shadowColours[i]));
        fillCircle (g, cx + 9.0f, 419.0f, shadowRadii[i]);
    }

    {
        juce::Graphics::ScopedSaveState saved (g);
        // The ring from radius 206 to 220, with its hole cut out by even-odd winding.
        auto ring = circle (cx, cy, 206.0f);
        ring.addPath (circle (cx, cy, 220.0f));
        ring.setUsingNonZeroWinding (false);
        g.reduceClipRegion (ring);
        // The gradient runs from y 185 to 625, which is cy - 220 to cy + 220, the ring's top and
        // bottom.
        g.setGradientFill (linear (kAlMid.darker (0.15f), cx, 185.0f, juce::Colour (0xff23252a), cx, 625.0f));
        fillCircle (g, cx, cy, 220.0f);
    }

    // Both 14-unit bands lie at radius 213, between 206 and 220, so each covers the ring's full
    // width. The light band spans about 200 to 320 degrees clockwise from up (lower left to upper
    // left); the dark one spans the opposite side, 20 to 140 degrees.
    strokeArc (g, cx, cy, 213.0f, 1.11f * juce::MathConstants<float>::pi, 1.78f * juce::MathConstants<float>::pi, 14.0f, kAlHi.withAlpha ((juce::uint8)0x8c));
    strokeArc (g, cx, cy, 213.0f, 0.11f * juce::MathConstants<float>::pi, 0.78f * juce::MathConstants<float>::pi, 14.0f, juce::Colour (0x73000000));

    // A dark line on the inner edge outlines the recess.
    g.setColour (juce::Colour (0xff101114));
    strokeCircle (g, cx, cy, 206.0f, 1.4f);
}

// A quadratic curve whose control point sits midway across and 13 units below the roller's centre
// (y 591), so the strand sags before it rises to the roller.
void drawTapeStrand (juce::Graphics& g, float x1, float x2)
{
    juce::Path strand;
    strand.startNewSubPath (x1, 611.0f);
    strand.quadraticTo ((x1 + x2) * 0.5f, guideRollerY + 13.0f, x2, guideRollerY);

    // Four strokes, widest first, each over the last: a dark edge, the body, a lighter core and a
    // thin highlight.
    strokeCurved (g, strand, 7.0f, juce::Colour (0x59000000));
    strokeCurved (g, strand, 6.0f, juce::Colour (0xff6e5a2e));
    strokeCurved (g, strand, 3.4f, juce::Colour (0xffb99a54));
    strokeCurved (g, strand, 1.2f, juce::Colour (0xb2e8d28a));
}

// Built up from the outside in: a shadow offset (1, 2), the lit body, a rim line, the hub, its
// bore and a small glint set 0.4 above the centre.
void drawGuideRoller (juce::Graphics& g, float x)
{
    constexpr float y = guideRollerY;

    g.setColour (juce::Colour (0x80000000));
    fillCircle (g, x + 1.0f, y + 2.0f, guideRollerRadius);

    g.setGradientFill (linear (kAlHi, x - 6.0f, y - 7.2f, kAlLo.darker (0.2f), x + 7.2f, y + 8.4f));
    fillCircle (g, x, y, guideRollerRadius);

    g.setColour (juce::Colour (0xff3a3c42));
    strokeCircle (g, x, y, 7.44f, 1.0f);

    g.setGradientFill (linear (kAlMid, x, y - 6.0f, kAlLo, x, y + 6.0f));
    fillCircle (g, x, y, 6.0f);
    g.setColour (juce::Colour (0xff17181c));
    fillCircle (g, x, y, 2.6f);
    g.setColour (juce::Colour (0xe6ffffff));
    fillCircle (g, x, y - 0.4f, 1.0f);

    // A light arc on the upper left, as on the reel rims, and a faint outline at radius 12, the
    // roller's edge.
    strokeArc (g, x, y, 11.4f, 1.11f * juce::MathConstants<float>::pi, 1.78f * juce::MathConstants<float>::pi, 1.4f, juce::Colour (0x80ffffff));
    g.setColour (juce::Colour (0x4c000000));
    strokeCircle (g, x, y, 12.0f, 0.8f);
}

juce::Path tapePath()
{
    // From under the supply reel's edge the tape runs straight to the first guide roller, wraps
    // its lower side, crosses the tops of the heads and leaves round the second roller for the
    // take-up reel. The right half is worked out as the left one, mirrored about the middle of
    // the head block.
    constexpr auto pi = juce::MathConstants<float>::pi, twoPi = juce::MathConstants<float>::twoPi;
    // 12 + 2 = 14 units from the roller's centre. mirror reflects x about 690, so the first roller
    // at 575 maps to 805, the second roller.
    const auto touching = guideRollerRadius + 2.0f; // the tape's centre line round a roller
    const juce::Point<float> roller (guideRollerXs[0], guideRollerY);
    const auto mirror = [] (juce::Point<float> p) { return juce::Point<float> (2.0f * deckCentreX - p.x, p.y); };

    struct Half
    {
        juce::Point<float> fromReel, contact;
        float contactAngle; // round the roller, as juce::Path measures: clockwise from straight up
    };

    const auto half = [&] (juce::Point<float> reel)
    {
        // fromReel lies 185 units from the reel's centre toward the roller. For the left reel
        // (363, 405) and the roller (575, 578), which are 273.6 apart, it is about (506.3, 522.0).
        const auto fromReel = reel + (roller - reel) * (185.0f / reel.getDistanceFrom (roller));
        // Where the line from the reel touches the roller, on the roller's lower left.
        const auto toRoller = roller - fromReel;
        const auto reach = toRoller.getDistanceFromOrigin();
        // Turning the direction to the roller's centre by asin(touching / reach) gives the tangent
        // line. In the example, reach is 88.6 and the tangent is 87.5 long, which puts the contact
        // near (564.5, 587.4), 14 units from the roller.
        const auto bend = std::atan2 (toRoller.y, toRoller.x) + std::asin (touching / reach);
        const auto contact =
            fromReel + juce::Point<float> (std::cos (bend), std::sin (bend)) * std::sqrt (reach * reach - touching * touching);
        // atan2 gives about -2.30 here; adding 2π makes it 3.98 (228 degrees, lower left), so the
        // arc down to π takes the short way of about 48 degrees instead of wrapping round the
        // roller.
        return Half{fromReel, contact, std::atan2 (contact.x - roller.x, roller.y - contact.y) + twoPi};
    };

    const auto left = half (reelCentres[0]);
    // The right reel (1027, 405) mirrors to (353, 405), so the same sum around the first roller
    // gives the right half, which is then mirrored back.
    const auto right = half (mirror (reelCentres[1]));

    juce::Path tape;
    tape.startNewSubPath (left.fromReel);
    tape.lineTo (left.contact);
    tape.addCentredArc (roller.x, roller.y, touching, touching, 0.0f, left.contactAngle, pi);
    // Along the bottom of both rollers at y 578 + 14 = 592, across the heads.
    tape.lineTo (mirror (roller) + juce::Point<float> (0.0f, touching));
    // Mirroring an angle measured clockwise from up turns θ into 2π - θ, so this arc runs from the
    // bottom of the second roller to its lower right.
    tape.addCentredArc (mirror (roller).x, roller.y, touching, touching, 0.0f, pi, twoPi - right.contactAngle);
    tape.lineTo (mirror (right.fromReel));
    return tape;
}

// The outlines sit at fixed heights (659 to 923) and are centred on the well's centre x, so only
// the well's x position moves them. For the input meter at x 70, 622 wide, cx is 381 and the outer
// line spans 67 to 695.
void drawMeterWindow (juce::Graphics& g, juce::Rectangle<float> well)
{
    const auto cx = well.getCentreX();
    strokeRounded (g, {cx - 314.0f, 659.0f, 628.0f, 264.0f}, 11.0f, 1.0f, kAlHi.withAlpha ((juce::uint8)0x4c));
    strokeRounded (g, {cx - 313.0f, 660.0f, 626.0f, 262.0f}, 10.0f, 2.0f, juce::Colour (0x66000000));

    // The gradient runs from y 662 to 920, the top and bottom of both meter bounds in the layout
    // table.
    g.setGradientFill (linear (kGraphite, cx - 311.0f, 662.0f, kGraphite.darker (0.5f), cx - 311.0f, 920.0f));
    g.fillRoundedRectangle (well, 8.0f);

    strokeRounded (g, {cx - 310.0f, 663.0f, 620.0f, 256.0f}, 7.0f, 1.0f, juce::Colour (0x14ffffff));
}

} // namespace kestrune
