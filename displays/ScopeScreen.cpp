/*
 * Paints the scope's static layer in a fixed stack: the case, the recessed glass, the graticule
 * clipped to the screen, the title and captions, the vignette, the rims, and last the mode's
 * furniture and the glass sheen under the screen's clip. The screen rectangle comes from
 * CRTScopeComponent::screenArea. The helpers that take only the width and height place the screen
 * 8 units in from each edge themselves. Each clip sits inside a ScopedSaveState, so a later layer
 * draws unclipped unless it sets its own clip.
 */
#include "displays/ScopeScreen.h"

#include "displays/MaterialSystem.h"

namespace kestrune
{

namespace
{
    void line (juce::Graphics& g, float x1, float y1, float x2, float y2, float width)
    {
        g.drawLine (x1, y1, x2, y2, width);
    }

    void paintCase (juce::Graphics& g, float w, float h)
    {
        juce::Path body;
        body.addRoundedRectangle (0.0f, 0.0f, w, h, 6.0f);
        g.setGradientFill (
            juce::ColourGradient (juce::Colour (0xff2a2a2e), 0.0f, 0.0f, juce::Colour (0xff1a1a1e), 0.0f, h, false));
        g.fillPath (body);

        {
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (body);
            // The fixed seed makes the streaks the same on every repaint. Each row from 1 to h - 1
            // gets one full-width streak, white or black at random, with an alpha of at most 0.04.
            juce::Random random (2024);

            for (int y = 1; (float)y < h; ++y)
            {
                const auto colour = random.nextBool() ? juce::Colours::white : juce::Colours::black;
                g.setColour (colour.withAlpha (random.nextFloat() * 0.04f));
                g.fillRect (juce::Rectangle<float> (0.0f, (float)y, w, 1.0f));
            }
        }

        // Light edges on the top and left, dark edges on the bottom and right. Each line stops 4
        // units short of the corners so it stays inside the 6-unit rounding.
        g.setColour (juce::Colour (0xcc484850));
        line (g, 4.0f, 1.0f, w - 4.0f, 1.0f, 1.2f);
        line (g, 1.0f, 4.0f, 1.0f, h - 4.0f, 1.0f);
        g.setColour (juce::Colour (0xe6101012));
        line (g, 4.0f, h - 1.0f, w - 4.0f, h - 1.0f, 1.2f);
        line (g, w - 1.0f, 4.0f, w - 1.0f, h - 4.0f, 1.0f);
    }

    void paintRecessAndGlass (juce::Graphics& g, juce::Rectangle<float> screen)
    {
        const auto sw = screen.getWidth();
        const auto sh = screen.getHeight();

        // Inner shadows 5 units deep along the top and left of the screen, which starts at (8, 8).
        // The top shadow is darker than the left one.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x38000000), 8.0f, 8.0f, juce::Colours::transparentBlack,
                                                 8.0f, 13.0f, false));
        g.fillRect (juce::Rectangle<float> (8.0f, 8.0f, sw, 5.0f));
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x26000000), 8.0f, 8.0f, juce::Colours::transparentBlack,
                                                 13.0f, 8.0f, false));
        g.fillRect (juce::Rectangle<float> (8.0f, 8.0f, 5.0f, sh));

        // A radial gradient centred 40% across and 40% down the screen, just above and left of its
        // middle. It darkens towards the screen's corner.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0a1024), 8.0f + 0.4f * sw, 8.0f + 0.4f * sh,
                                                 juce::Colour (0xff04081a), 8.0f, 8.0f, true));
        g.fillRoundedRectangle (screen, 4.0f);
    }

    void paintGraticule (juce::Graphics& g, float w, float h)
    {
        const auto sw = w - 16.0f;
        const auto sh = h - 16.0f;
        const auto cx = w / 2.0f;
        const auto cy = h / 2.0f;

        g.setColour (juce::Colour (0x06000000));

        // Faint scan lines every 5 units, starting at 12 and stopping 10 units short of the
        // bottom.
        for (int y = 12; (float)y < h - 10.0f; y += 5)
            g.fillRect (juce::Rectangle<float> (8.0f, (float)y, sw, 1.0f));

        g.setColour (juce::Colour (0xff0c1a32));

        // The interior lines split the screen into 8 rows and 10 columns. For h = 216, sh = 200,
        // so the row lines fall every 25 units, from y = 33 to y = 183.
        for (int k = 1; k <= 7; ++k)
            line (g, 10.0f, 8.0f + (float)k * sh / 8.0f, w - 10.0f, 8.0f + (float)k * sh / 8.0f, 0.5f);

        for (int k = 1; k <= 9; ++k)
            line (g, 8.0f + (float)k * sw / 10.0f, 10.0f, 8.0f + (float)k * sw / 10.0f, h - 10.0f, 0.5f);

        g.setColour (juce::Colour (0xff18344e));
        line (g, 10.0f, cy, w - 10.0f, cy, 0.8f);
        line (g, cx, 10.0f, cx, h - 10.0f, 0.8f);

        g.setColour (juce::Colour (0xff20364e));

        // Ticks 6 units long across the centre axes, one at each grid line.
        for (int k = 1; k <= 7; ++k)
            line (g, cx - 3.0f, 8.0f + (float)k * sh / 8.0f, cx + 3.0f, 8.0f + (float)k * sh / 8.0f, 0.7f);

        for (int k = 1; k <= 9; ++k)
            line (g, 8.0f + (float)k * sw / 10.0f, cy - 3.0f, 8.0f + (float)k * sw / 10.0f, cy + 3.0f, 0.7f);
    }

    void paintTitleAndCaptions (juce::Graphics& g, float h, CRTScopeComponent::Mode mode)
    {
        // The dim passes to the left leave a faint smear behind the final text.
        g.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 9.5f, juce::Font::bold));
        // The title starts clear of the "+1" axis caption in the corner.
        constexpr float titleX = 30.0f;
        // The passes draw in this order: three dim copies stepping right from titleX - 3, then two
        // brighter ones at titleX that stack on each other.
        const std::pair<float, juce::uint32> passes[] = {{titleX - 3.0f, 0x125b8ad0},
                                                         {titleX - 2.0f, 0x125b8ad0},
                                                         {titleX - 1.0f, 0x125b8ad0},
                                                         {titleX, 0x305b8ad0},
                                                         {titleX, 0x605b8ad0}};

        // The circle views fill the middle of the screen: there the title stands in two short
        // lines in the corner, left of the circle, without its rule.
        const auto circleView = mode == CRTScopeComponent::phaseMode || mode == CRTScopeComponent::xyMode;

        if (circleView)
            g.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 7.5f, juce::Font::bold));

        for (const auto& [x, colour] : passes)
        {
            g.setColour (juce::Colour (colour));

            if (circleView)
            {
                // Shifting by 16 puts the final pass at x = 14. That places the two short lines in
                // the corner rather than at titleX.
                g.drawText ("Kestrune", juce::Rectangle<float> (x - 16.0f, 13.0f, 44.0f, 9.0f),
                            juce::Justification::topLeft, true);
                g.drawText ("TAPE", juce::Rectangle<float> (x - 16.0f, 22.0f, 44.0f, 9.0f), juce::Justification::topLeft,
                            true);
            }
            else
            {
                g.drawText ("Kestrune TAPE", juce::Rectangle<float> (x, 14.0f, 180.0f, 12.0f),
                            juce::Justification::topLeft, true);
            }
        }

        if (!circleView)
        {
            g.setColour (juce::Colour (0x285b8ad0));
            line (g, titleX, 28.0f, 166.0f, 28.0f, 0.7f);
        }

        // The amplitude captions belong to the waveform view; in the others they would run into
        // the views' own captions and the correlation track.
        if (mode != CRTScopeComponent::scopeMode)
            return;

        g.setFont (juce::Font (8.0f));
        g.setColour (juce::Colour (0x99305a82));
        // The captions mark the top, middle and bottom of the screen's height.
        g.drawText ("+1", juce::Rectangle<int> (11, 12, 18, 9), juce::Justification::topLeft, true);
        // Above the zero line rather than under it.
        g.drawText (" 0", juce::Rectangle<int> (11, (int)(h / 2.0f - 11.0f), 18, 9), juce::Justification::topLeft, true);
        g.drawText ("-1", juce::Rectangle<int> (11, (int)(h - 21.0f), 18, 9), juce::Justification::topLeft, true);
    }

    void paintPhaseCaption (juce::Graphics& g, const juce::String& text, float x, float y)
    {
        g.setColour (juce::Colour (0x700a1424));
        // A dark patch 2 units larger on each side than the 14 by 11 text box keeps the letter
        // legible over the circle's lines.
        g.fillRect (juce::Rectangle<float> (x - 2.0f, y - 2.0f, 18.0f, 15.0f));
        g.setColour (juce::Colour (0xff3a6cb0).withAlpha ((juce::uint8)0xd9));
        g.drawText (text, juce::Rectangle<int> (juce::roundToInt (x), juce::roundToInt (y), 14, 11),
                    juce::Justification::centred, true);
    }

    void paintModeStatic (juce::Graphics& g, CRTScopeComponent::Mode mode, float w, float h)
    {
        const auto cx = w / 2.0f;
        const auto cy = h / 2.0f;

        if (mode == CRTScopeComponent::scopeMode)
        {
            g.setColour (juce::Colour (0x225b8ad0));

            for (int y = 12; (float)y < h - 12.0f; y += 6)
                line (g, cx, (float)y, cx, (float)y + 3.0f, 0.5f);

            return;
        }

        if (mode != CRTScopeComponent::phaseMode && mode != CRTScopeComponent::xyMode)
            return;

        // The radius follows the screen's shorter side: 0.46 of it for phase and 0.42 for XY. For
        // a 216-unit square, the shorter side is 200 and the phase radius is 92. d = 0.707 r ends
        // the diagonals on the circle at 45 degrees, here at about 65.
        const auto r = juce::jmin (w - 16.0f, h - 16.0f) * (mode == CRTScopeComponent::phaseMode ? 0.46f : 0.42f);
        const auto d = 0.707f * r;

        g.setColour (juce::Colour (0xff2a4a6e));
        g.drawEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r, 0.8f);
        g.setColour (juce::Colour (0xff1a2e48));
        g.drawEllipse (cx - r / 2.0f, cy - r / 2.0f, r, r, 0.5f);
        g.setColour (juce::Colour (0xff2a4a6e));
        line (g, cx, 12.0f, cx, h - 12.0f, 0.6f);
        line (g, 12.0f, cy, w - 12.0f, cy, 0.6f);
        g.setColour (juce::Colour (0xff1a3a5e));
        line (g, cx - d, cy - d, cx + d, cy + d, 0.5f);
        line (g, cx - d, cy + d, cx + d, cy - d, 0.5f);

        if (mode == CRTScopeComponent::xyMode)
        {
            g.setColour (juce::Colour (0xff2a3a5e));
            // Runs corner to corner across the circle's bounding square, from lower left to upper
            // right, so it reaches beyond the circle.
            line (g, cx - r, cy + r, cx + r, cy - r, 0.8f);

            g.setFont (juce::Font (8.0f));
            g.setColour (juce::Colour (0x664a7cc0));
            // The box ends 8 units inside the right edge, just below the horizontal axis.
            g.drawText ("IN", juce::Rectangle<int> ((int)(w - 8.0f) - 22, (int)cy + 3, 18, 10),
                        juce::Justification::centredRight, true);
            // Right of the circle, where the arc and the diagonal have left the top of the screen.
            g.drawText ("OUT", juce::Rectangle<int> ((int)(cx + r) + 4, 12, 24, 10), juce::Justification::centredLeft,
                        true);
            return;
        }

        g.setFont (juce::Font (9.0f, juce::Font::bold));
        // Above and below the circle when the screen has room, otherwise beside the ends of the
        // vertical axis, inside the screen and clear of the title.
        const auto roomy = cy - r - 14.0f >= 10.0f && cy + r + 3.0f <= h - 21.0f;
        paintPhaseCaption (g, "M", roomy ? cx - 7.0f : cx + 4.0f, roomy ? cy - r - 14.0f : 10.0f);
        paintPhaseCaption (g, "S", roomy ? cx - 7.0f : cx + 4.0f, roomy ? cy + r + 3.0f : h - 21.0f);
        paintPhaseCaption (g, "L", cx - r - 14.0f, cy - 5.0f);
        paintPhaseCaption (g, "R", cx + r + 2.0f, cy - 5.0f);
    }
} // namespace

// Used for every clip to the glass, so the graticule, vignette, furniture and sheen share one
// outline.
juce::Path scopeScreenPath (juce::Rectangle<float> screen)
{
    juce::Path path;
    path.addRoundedRectangle (screen, 4.0f);
    return path;
}

void paintScopeScreen (juce::Graphics& g, float w, float h, CRTScopeComponent::Mode mode)
{
    const auto screen = CRTScopeComponent::screenArea (w, h);

    paintCase (g, w, h);
    paintRecessAndGlass (g, screen);

    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (scopeScreenPath (screen));
        paintGraticule (g, w, h);
    }

    paintTitleAndCaptions (g, h, mode);

    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (scopeScreenPath (screen));
        const auto centre = screen.getCentre();
        // The vignette's radius is 0.72 of the screen's larger side. For a 200-unit screen that is
        // 144, so the corners, about 141 from the centre, come close to the full 0x8c darkness.
        const auto edge =
            centre + juce::Point<float> (0.72f * juce::jmax (screen.getWidth(), screen.getHeight()), 0.0f);
        g.setGradientFill (
            juce::ColourGradient (juce::Colours::transparentBlack, centre, juce::Colour (0x8c000000), edge, true));
        g.fillRect (screen);
    }

    // The rims come after the vignette, so it does not darken them. The inner rim traces the
    // screen and the outer rim traces the case, half a unit in.
    g.setColour (juce::Colour (0xe6182a44));
    g.drawRoundedRectangle (screen, 4.0f, 1.2f);
    g.setColour (juce::Colour (0xff0c0c0e));
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 6.0f, 1.0f);

    // This clip is held until the function returns. The saved state is then restored, so the
    // caller's graphics context comes back unclipped.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (scopeScreenPath (screen));
    paintModeStatic (g, mode, w, h);
    MaterialSystem::glassReflection (g, screen, 4.0f);
}

} // namespace kestrune
