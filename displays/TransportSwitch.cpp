/*
 * Paints the transport key in layers from back to front. The layers are a drop shadow, the graded
 * metal body with its edge light and shade clipped to its outline, and a dark rim. Then come the
 * lens sunk into the key, with its vertical gradient, central glow and top sheen, and, when
 * toggled on, a red spill around the key. The label is centred over the lens last. The static
 * helpers derive the lens geometry and colours from the toggle state and sizes alone, so paint
 * keeps no state between calls beyond the two public fields.
 */
#include "displays/TransportSwitch.h"

namespace
{
// Clamps width and height at zero, so a key smaller than the insets yields an empty rectangle
// rather than a negative one; e.g. a 6-unit key gives a lens width of max(6 - 8, 0) = 0.
juce::Rectangle<float> roundedArea (float x, float y, float w, float h)
{
    return {x, y, juce::jmax (w, 0.0f), juce::jmax (h, 0.0f)};
}

// An empty area draws nothing, which covers every clamped rectangle of a very small key; joints
// are mitered and ends flat.
void strokeRounded (juce::Graphics& g, juce::Rectangle<float> area, float corner, float thickness)
{
    if (area.isEmpty())
        return;

    juce::Path path;
    path.addRoundedRectangle (area, corner);
    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void strokeLine (juce::Graphics& g, float x1, float y1, float x2, float y2, float thickness)
{
    juce::Path path;
    path.startNewSubPath (x1, y1);
    path.lineTo (x2, y2);
    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
} // namespace

TransportSwitch::TransportSwitch (const juce::String& name) : juce::TextButton (name) {}

TransportSwitch::~TransportSwitch() = default;

// The glow is the lamp colour brightened by the same amount in both states but far more opaque
// when on, so the off lens only faintly glows.
TransportSwitch::LensColours TransportSwitch::lensColours (bool on)
{
    if (on)
    {
        const juce::Colour lamp (0xffe23a2e);
        return {juce::Colour (0xfff26a4e),
                juce::Colour (0xff7e1710),
                lamp,
                lamp.brighter (0.35f).withAlpha ((juce::uint8)0x9e),
                juce::Colours::white.withAlpha ((juce::uint8)0x4c),
                juce::Colour (0xffffede6)};
    }

    const juce::Colour lamp (0xffe8b54b);
    return {juce::Colour (0xffc3a648),
            juce::Colour (0xff483814),
            lamp,
            lamp.brighter (0.35f).withAlpha ((juce::uint8)0x3d),
            juce::Colours::white.withAlpha ((juce::uint8)0x38),
            juce::Colour (0xff3a2a08)};
}

// e.g. a key radius of 5 gives 3; any radius of 3 or less gives 1, so the lens keeps some
// rounding.
float TransportSwitch::lensCornerRadius (float keyCornerRadius) { return juce::jmax (keyCornerRadius - 2.0f, 1.0f); }

juce::Rectangle<float> TransportSwitch::lensArea (float width, float height)
{
    return roundedArea (4.0f, 4.0f, width - 8.0f, height - 8.0f);
}

void TransportSwitch::paint (juce::Graphics& g)
{
    const auto w = (float)getWidth();
    const auto h = (float)getHeight();
    const auto r = cornerRadius;
    const auto r2 = lensCornerRadius (r);
    const auto on = getToggleState();
    const auto colours = lensColours (on);

    // Drop shadow: the key seen two units lower.
    g.setColour (juce::Colour (0x8c000000));
    // The same size as the key body but two units lower, so it shows only along the key's bottom
    // edge.
    g.fillRoundedRectangle (roundedArea (1.0f, 3.0f, w - 2.0f, h - 2.0f), r);

    // Key body.
    const auto key = roundedArea (1.0f, 1.0f, w - 2.0f, h - 2.0f);

    if (!key.isEmpty())
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff6c6e74), 1.0f, 1.0f, juce::Colour (0xff232529),
                                                 w - 1.0f, h - 1.0f, false));
        g.fillRoundedRectangle (key, r);
    }

    // Edge light and shade, kept inside the key's rounded outline (with large corner radii their
    // ends would otherwise stick out past the corners); a key too narrow for them would get them
    // drawn backwards.
    if (w > 6.0f && !key.isEmpty())
    {
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path outline;
        outline.addRoundedRectangle (key, r);
        g.reduceClipRegion (outline);

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8)0x61));
        strokeLine (g, 3.0f, 2.0f, w - 3.0f, 2.0f, 1.0f);
        g.setColour (juce::Colour (0x8c000000));
        strokeLine (g, 3.0f, h - 2.0f, w - 3.0f, h - 2.0f, 1.0f);
    }

    g.setColour (juce::Colour (0xff0e0f12));
    strokeRounded (g, key, r, 1.0f);

    // Lens, sunk into the key.
    g.setColour (juce::Colour (0xa6000000));
    // A dark ring centred 3.3 units in and 1.4 thick covers 2.6 to 4 units from each edge, ending
    // where the lens begins, so the lens looks recessed.
    strokeRounded (g, roundedArea (3.3f, 3.3f, w - 6.6f, h - 6.6f), r2, 1.4f);

    const auto lens = lensArea (w, h);

    if (!lens.isEmpty())
    {
        g.setGradientFill (
            juce::ColourGradient (colours.lensTop, w * 0.5f, 4.0f, colours.lensBottom, w * 0.5f, h - 4.0f, false));
        g.fillRoundedRectangle (lens, r2);

        // The glow and sheen are filled as rectangles; clipping to the lens outline gives them its
        // rounded corners.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path lensPath;
        lensPath.addRoundedRectangle (lens, r2);
        g.reduceClipRegion (lensPath);

        // A radial glow from the key's centre, fading out at 0.55 of the lens width; e.g. a
        // 40-unit key has a 32-unit lens and a glow radius of 17.6.
        g.setGradientFill (juce::ColourGradient (colours.glowCentre, w * 0.5f, h * 0.5f,
                                                 juce::Colours::transparentBlack, w * 0.5f + 0.55f * lens.getWidth(),
                                                 h * 0.5f, true));
        g.fillRect (lens);

        // The sheen covers only the lens's top half, fading from sheenStart at the top edge to
        // clear at mid-height.
        g.setGradientFill (juce::ColourGradient (colours.sheenStart, 4.0f, 4.0f, juce::Colours::white.withAlpha (0.0f),
                                                 4.0f, h * 0.5f, false));
        g.fillRect (juce::Rectangle<float> (4.0f, 4.0f, lens.getWidth(), lens.getHeight() * 0.5f));
    }

    if (on)
    {
        // The lit lamp spills over the key's edge.
        g.setColour (juce::Colour (0x4ce23a2e));
        // Two faint rings, the outer one with a larger radius, spread the red past the key's
        // outline.
        strokeRounded (g, roundedArea (1.3f, 1.3f, w - 2.6f, h - 2.6f), r, 2.4f);
        g.setColour (juce::Colour (0x29e23a2e));
        strokeRounded (g, roundedArea (0.4f, 0.4f, w - 0.8f, h - 0.8f), r + 0.6f, 2.4f);
    }

    // Label with a one-unit shadow.
    const auto boxWidth = juce::roundToInt (lens.getWidth());
    const auto boxHeight = juce::roundToInt (lens.getHeight());
    g.setFont (juce::Font (fontSize + 1.0f, juce::Font::bold));
    g.setColour (juce::Colour (0x80000000));
    g.drawText (getButtonText(), 4, 5, boxWidth, boxHeight, juce::Justification::centred, false);
    g.setColour (colours.label);
    g.drawText (getButtonText(), 4, 4, boxWidth, boxHeight, juce::Justification::centred, false);
}
