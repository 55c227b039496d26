#include "displays/MaterialSystem.h"

namespace
{
/** Fills `area` with a linear gradient from `colour` at `from` to transparent at `to`, where
    `to` lies right of and below `from`. Right of the line across the gradient through `to`
    every pixel receives full transparency and stays as it was, so the fill stops where that
    line leaves the area (four units further, clear of edge smoothing at any scale): the same
    pixels for less work. */
void fillFadingWash (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, juce::Point<float> from,
                     juce::Point<float> to)
{
    g.setGradientFill (juce::ColourGradient (colour, from, juce::Colours::white.withAlpha ((juce::uint8)0), to, false));

    const auto d = to - from;

    if (d.x > 0.0f && d.y >= 0.0f)
    {
        // On the line, x = from.x + (|d|^2 - (y - from.y) d.y) / d.x: largest at the top.
        const auto lineX = from.x + (d.getDistanceSquaredFromOrigin() - (area.getY() - from.y) * d.y) / d.x;
        area = area.withRight (juce::jmin (area.getRight(), lineX + 4.0f));
    }

    if (!area.isEmpty())
        g.fillRect (area);
}
} // namespace

void MaterialSystem::glassReflection (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius)
{
    juce::Graphics::ScopedSaveState saved (g);

    if (cornerRadius > 0.0f)
    {
        juce::Path clip;
        clip.addRoundedRectangle (area, cornerRadius);
        g.reduceClipRegion (clip);
    }

    const auto x = area.getX();
    const auto y = area.getY();
    const auto w = area.getWidth();
    const auto h = area.getHeight();
    fillFadingWash (g, area, juce::Colour (0x11ffffff), {x, y}, {x + 0.55f * w, y + 0.45f * h});
    fillFadingWash (g, area, juce::Colour (0x08ffffff), {x + 0.08f * w, y + 0.04f * h}, {x + 0.72f * w, y + 0.62f * h});

    fillFadingWash (g, juce::Rectangle<float> (x + 4.0f, y, w - 8.0f, 1.5f), juce::Colour (0x33ffffff),
                    {x + 0.15f * w, y}, {x + 0.65f * w, y});
}
