#include "displays/MaterialSystem.h"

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
    const auto clear = juce::Colours::white.withAlpha ((juce::uint8)0);

    g.setGradientFill (
        juce::ColourGradient (juce::Colour (0x11ffffff), x, y, clear, x + 0.55f * w, y + 0.45f * h, false));
    g.fillRect (area);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0x08ffffff), x + 0.08f * w, y + 0.04f * h, clear,
                                             x + 0.72f * w, y + 0.62f * h, false));
    g.fillRect (area);

    g.setGradientFill (
        juce::ColourGradient (juce::Colour (0x33ffffff), x + 0.15f * w, y, clear, x + 0.65f * w, y, false));
    g.fillRect (juce::Rectangle<float> (x + 4.0f, y, w - 8.0f, 1.5f));
}
