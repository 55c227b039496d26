/*
 * Paints the preset key by baking its bevelled body into two device-resolution images, off and on,
 * each time the size changes; paint then only draws the image for the toggle state and the label
 * over it. resized turns the logical size into a pixel size with renderScale and calls bakeState
 * once per state. bakeState draws the outline, body, face and accent in logical units under a
 * scale transform, and paintFace adds the face's shade, grain and sheen inside a clip. renderScale
 * and cornerRadius are read only while baking, so they must be set before the button gets its
 * size.
 */
#include "displays/PremiumButton.h"
#include "displays/CachedLayer.h"

#include <cstdint>

namespace
{
juce::Rectangle<float> area (float x, float y, float w, float h)
{
    // Width and height are clamped at zero, so a small key gets empty layers instead of negative
    // ones: a width of 6 gives a face width of 6 - 9, clamped to 0, and the isEmpty checks in
    // bakeState then skip that layer.
    return {x, y, juce::jmax (w, 0.0f), juce::jmax (h, 0.0f)};
}

/** The face of the key with its shade, row grain and sheen; `seed` picks the grain. */
void paintFace (juce::Graphics& g, juce::Rectangle<float> face, float corner, bool on, juce::int64 seed)
{
    const auto fw = face.getWidth();
    const auto fh = face.getHeight();

    g.setGradientFill (juce::ColourGradient (juce::Colour (on ? 0xff2e5ea0 : 0xff34363d), 4.5f, 4.5f,
                                             juce::Colour (on ? 0xff16325e : 0xff1c1e22), 4.5f, 4.5f + fh, false));
    g.fillRoundedRectangle (face, corner);

    // Restoring the state on return drops the clip to the rounded face, so the accent that
    // bakeState strokes afterwards is not clipped.
    juce::Graphics::ScopedSaveState saved (g);
    juce::Path facePath;
    facePath.addRoundedRectangle (face, corner);
    g.reduceClipRegion (facePath);

    // Shade under the body's top edge.
    const auto shadeHeight = juce::jmin (0.35f * fh, 4.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x80000000), 4.5f, 4.5f, juce::Colours::transparentBlack,
                                             4.5f, 4.5f + shadeHeight, false));
    g.fillRect (juce::Rectangle<float> (4.5f, 4.5f, fw, shadeHeight));

    // Row grain.
    juce::Random random (seed);

    // One band one unit high per row, from y = 5 to the bottom of the face, each randomly white or
    // black at an alpha below 0.016. Because the seed is fixed, a rebake draws the same grain
    // again.
    for (int y = 5; (float)y < 4.5f + fh; ++y)
    {
        const auto white = random.nextBool();
        const auto alpha = random.nextFloat() * 0.016f;
        g.setColour ((white ? juce::Colours::white : juce::Colours::black).withAlpha (alpha));
        g.fillRect (juce::Rectangle<float> (4.5f, (float)y, fw, 1.0f));
    }

    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) (on ? 0x1c : 0x12)), 4.5f,
                                             4.5f, juce::Colours::white.withAlpha (0.0f), 4.5f, 4.5f + 0.46f * fh,
                                             false));
    g.fillRoundedRectangle (face, corner);
}
} // namespace

PremiumButton::PremiumButton (const juce::String& name) : juce::TextButton (name) {}

PremiumButton::~PremiumButton() = default;

PremiumButton::CornerRadii PremiumButton::cornerRadii (float radius)
{
    // Each inner layer is inset further, so its radius shrinks to match, never below 1; for
    // example, radius 6 gives an outline of 4, a body of 3.5 and a face of 1.5.
    const auto outline = juce::jmax (radius - 2.0f, 1.0f);
    return {outline, juce::jmax (outline - 0.5f, 1.0f), juce::jmax (outline - 2.5f, 1.0f)};
}

void PremiumButton::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    if (w <= 0 || h <= 0)
        return;

    // For example, 60 x 20 at renderScale 2 bakes two 120 x 40 images.
    const auto pixelWidth = juce::roundToInt ((float)w * renderScale);
    const auto pixelHeight = juce::roundToInt ((float)h * renderScale);
    offImage = bakeState (pixelWidth, pixelHeight, w, h, false);
    onImage = bakeState (pixelWidth, pixelHeight, w, h, true);
}

juce::Image PremiumButton::bakeState (int pixelWidth, int pixelHeight, int width, int height, bool on) const
{
    // Each side is at least 1 pixel, so rounding a tiny scaled size down to 0 still gives a valid
    // image.
    juce::Image image (juce::Image::ARGB, juce::jmax (pixelWidth, 1), juce::jmax (pixelHeight, 1), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::transparentBlack);
    // All coordinates below are logical units; this scale maps them onto the image's device
    // pixels.
    g.addTransform (juce::AffineTransform::scale (renderScale));

    const auto w = (float)width;
    const auto h = (float)height;
    const auto radii = cornerRadii (cornerRadius);

    // Outline and bevelled body, light at the top-left.
    {
        juce::Path outline;
        outline.addRoundedRectangle (area (2.0f, 2.0f, w - 4.0f, h - 4.0f), radii.outline);
        g.setColour (juce::Colour (0xff0e0b07));
        g.strokePath (outline, juce::PathStrokeType (1.0f));
    }

    const auto body = area (2.5f, 2.5f, w - 5.0f, h - 5.0f);

    if (!body.isEmpty())
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffb8bac0), 2.5f, 2.5f, juce::Colour (0xff26282e),
                                                 w - 2.5f, h - 2.5f, false));
        g.fillRoundedRectangle (body, radii.body);
    }

    const auto face = area (4.5f, 4.5f, w - 9.0f, h - 9.0f);

    if (!face.isEmpty())
        paintFace (g, face, radii.face, on, (juce::int64) reinterpret_cast<std::uintptr_t> (this));

    // Blue accent along the bottom edge.
    if (w > 8.0f)
    {
        juce::Path accent;
        accent.startNewSubPath (4.0f, h - 3.0f);
        accent.lineTo (w - 4.0f, h - 3.0f);
        g.setColour (juce::Colour (0x8c6a98d0));
        g.strokePath (accent, juce::PathStrokeType (0.8f));
    }

    return image;
}

void PremiumButton::paint (juce::Graphics& g)
{
    const auto& image = getToggleState() ? onImage : offImage;

    kestrune::drawCachedLayer (g, image, getLocalBounds().toFloat());

    g.setFont (juce::Font (fontSize + 1.0f, juce::Font::bold));
    g.setColour (juce::Colour (getToggleState() ? 0xffcfe0f5 : 0xffd0c4b0));
    g.drawText (getButtonText(), juce::Rectangle<int> (2, 0, getWidth() - 2, getHeight()), juce::Justification::centred,
                false);
}
