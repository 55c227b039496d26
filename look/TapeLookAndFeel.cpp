/*
 * Draws the rotary knob in layers from back to front: a shadow, the shaded body, a knurled ring of
 * ridges, rim lines, a cap with spun-metal lines clipped to it, highlights, then the pointer and
 * its tip light. The constructor also sets the pop-up menu colours that JUCE's own menu code
 * reads. Most geometry is scaled from the knob radius r and the cap radius c; the shadow offset,
 * the stroke widths and the tip light are fixed in pixels.
 */
#include "look/TapeLookAndFeel.h"

namespace
{
constexpr float kTwoPi = juce::MathConstants<float>::twoPi;
constexpr int kKnurlRidges = 44;

juce::PathStrokeType stroke (float thickness)
{
    return {thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt};
}

juce::Rectangle<float> circle (juce::Point<float> centre, float radius)
{
    return {centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius};
}

void strokeLine (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, float thickness)
{
    juce::Path line;
    line.startNewSubPath (from);
    line.lineTo (to);
    g.strokePath (line, stroke (thickness));
}

void strokeEllipse (juce::Graphics& g, juce::Rectangle<float> area, float thickness)
{
    juce::Path ellipse;
    ellipse.addEllipse (area);
    g.strokePath (ellipse, stroke (thickness));
}

void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to, float thickness)
{
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    g.strokePath (arc, stroke (thickness));
}

/** A point at `radius` from `centre` along the screen angle `a` (from +x towards +y). */
juce::Point<float> polar (juce::Point<float> centre, float radius, float a)
{
    // Angles here start at +x, unlike the pointer's below, which start at 12 o'clock.
    return centre + juce::Point<float> (std::cos (a), std::sin (a)) * radius;
}
} // namespace

TapeLookAndFeel::TapeLookAndFeel()
{
    // What JUCE's own menu drawing reads: the window's opacity and the scroll arrows from the
    // background and text, the section headings of the preset menu from the heading colour.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff14161c));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xfff0ead9));
    setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xff4a7cc0));
}
TapeLookAndFeel::~TapeLookAndFeel() = default;

void TapeLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                        float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    const juce::Point<float> centre ((float)x + (float)width * 0.5f, (float)y + (float)height * 0.5f);
    // The 6 px margin leaves room for the shadow and the tip light's 6 px halo; a 60 x 80 cell
    // gives r = 24 and c = 16.8.
    const auto r = (float)juce::jmin (width, height) * 0.5f - 6.0f;
    const auto c = 0.7f * r;

    // A cell whose smaller side is 12 px or less leaves no knob to draw.
    if (r <= 0.0f)
        return;

    const auto body = circle (centre, r);
    const auto cap = circle (centre, c);

    // Shadow cast down and to the right.
    g.setColour (juce::Colour (0x73000000));
    // Drawn first, so the body covers all of it but the offset crescent.
    g.fillEllipse (circle (centre + juce::Point<float> (3.0f, 5.0f), r));

    // Body.
    {
        juce::ColourGradient gradient (juce::Colour (0xff41434a), centre.x - 0.5f * r, centre.y - 0.6f * r,
                                       juce::Colour (0xff111216), centre.x + 0.55f * r, centre.y + 0.7f * r, false);
        gradient.addColour (0.55, juce::Colour (0xff26282e));
        g.setGradientFill (gradient);
        g.fillEllipse (body);
    }

    // Knurled edge: a dark groove and, half a ridge on, a crest lit from the upper left.
    for (int i = 0; i < kKnurlRidges; ++i)
    {
        // 44 ridges put one groove every 2π/44 rad, about 0.143.
        const auto a = (float)i * kTwoPi / (float)kKnurlRidges;
        // The shade peaks at 1 at the angle 1.25π, which, with y growing downwards, points up and
        // to the left, and falls to 0 at the lower right; the crest alpha runs from 0.05 to 0.23.
        const auto shade = 0.5f + 0.5f * std::cos (a - 1.25f * juce::MathConstants<float>::pi);

        g.setColour (juce::Colour (0x47000000));
        strokeLine (g, polar (centre, 0.8f * r, a), polar (centre, 0.985f * r, a), 1.6f);

        // Half a ridge on, midway between two grooves.
        const auto crest = a + juce::MathConstants<float>::pi / (float)kKnurlRidges;
        g.setColour (juce::Colours::white.withAlpha (0.05f + 0.18f * shade));
        strokeLine (g, polar (centre, 0.8f * r, crest), polar (centre, 0.985f * r, crest), 1.0f);
    }

    // Rim.
    g.setColour (juce::Colour (0x8c000000));
    strokeEllipse (g, body, 1.2f);
    g.setColour (juce::Colour (0x8c4e5058));
    strokeEllipse (g, circle (centre, r - 1.4f), 1.0f);

    g.setColour (juce::Colour (0x33ffffff));
    // JUCE arc angles run clockwise from 12 o'clock, so 1.05π to 1.75π lights the left side, from
    // just past the bottom up to the upper left.
    strokeArc (g, centre, r - 0.6f, 1.05f * juce::MathConstants<float>::pi, 1.75f * juce::MathConstants<float>::pi, 1.2f);

    // Cap.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3a3d45), centre.x - 0.4f * c, centre.y - 0.55f * c,
                                             juce::Colour (0xff141519), centre.x + 0.5f * c, centre.y + 0.6f * c,
                                             false));
    g.fillEllipse (cap);

    // Spun-metal lines, one every 0.1 rad.
    {
        // The saved state restores the clip at the end of the block, so the cap outline and
        // everything after it draw unclipped.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path capPath;
        capPath.addEllipse (cap);
        g.reduceClipRegion (capPath);
        g.setColour (juce::Colour (0x05ffffff));

        for (int k = 0;; ++k)
        {
            // Steps of 0.1 rad stop short of 2π, giving k = 0 to 62.
            const auto a = 0.1f * (float)k;

            if (a >= kTwoPi)
                break;

            // From a quarter radius out: at the centre the 63 faint lines would pile up into a
            // bright dot.
            strokeLine (g, polar (centre, 0.25f * c, a), polar (centre, c, a), 0.8f);
        }
    }

    g.setColour (juce::Colour (0x73000000));
    strokeEllipse (g, cap, 1.0f);

    g.setColour (juce::Colour (0x733a4048));
    // In the same clockwise angles, 0.22π to 0.74π lays a shaded band inside the cap's right side.
    strokeArc (g, centre, 0.84f * c, 0.22f * juce::MathConstants<float>::pi, 0.74f * juce::MathConstants<float>::pi, 2.4f);

    // Specular highlights.
    g.setColour (juce::Colour (0x1fffffff));
    g.fillEllipse (centre.x - 0.5f * c, centre.y - 0.66f * c, 0.55f * c, 0.4f * c);
    g.setColour (juce::Colour (0x6bffffff));
    g.fillEllipse (centre.x - 0.34f * c, centre.y - 0.52f * c, 0.22f * c, 0.15f * c);

    // Pointer, from the cap's centre out onto the knurled ring.
    const auto v = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    // Unlike polar, this direction takes 0 as 12 o'clock and grows clockwise, as the rotary angles
    // do: with a start of 1.25π, an end of 2.75π and a position of 0.5, v = 2π and the pointer
    // points straight up.
    const juce::Point<float> d (std::sin (v), -std::cos (v));
    const auto p = centre + d * (0.16f * c);
    const auto q = centre + d * (0.9f * r);
    const juce::Point<float> shadowOffset (0.6f, 1.0f);

    g.setColour (juce::Colour (0x8c000000));
    // The shadow line is drawn first, slightly wider and offset down and to the right, so it shows
    // along one edge of the pointer.
    strokeLine (g, p + shadowOffset, q + shadowOffset, 3.0f);
    g.setColour (juce::Colour (0xffede7d6));
    strokeLine (g, p, q, 2.6f);

    // Tip light.
    g.setColour (juce::Colour (0x554a7cc0));
    // Three concentric dots (a translucent 6 px halo, the 3.5 px light and a 1.6 px bright core)
    // sit at the pointer's outer end and keep their size whatever the knob's size.
    g.fillEllipse (circle (q, 6.0f));
    g.setColour (juce::Colour (0xff4a7cc0));
    g.fillEllipse (circle (q, 3.5f));
    g.setColour (juce::Colour (0xffaecbf0));
    g.fillEllipse (circle (q, 1.6f));
}
