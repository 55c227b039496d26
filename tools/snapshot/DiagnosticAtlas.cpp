/*
 * Draws a 2048×2048 ARGB atlas of 60 dial frames in an 8×8 grid of 256-pixel cells, filled row by
 * row, so the last four cells stay transparent. Each frame shows a grey disc with rings and a red
 * needle. The needle turns 6 degrees further counter-clockwise per frame, under a dark hub
 * labelled with the frame number.
 */
#include "DiagnosticAtlas.h"

namespace ferrovox::snapshot
{

juce::Image makeDiagnosticAtlas()
{
    constexpr int cell = 256;
    constexpr int frames = 60;
    juce::Image atlas (juce::Image::ARGB, 8 * cell, 8 * cell, true);
    juce::Graphics g (atlas);

    for (int k = 0; k < frames; ++k)
    {
        // Frame k sits at column k % 8, row k / 8. For k = 13 the cell starts at (1280, 256).
        const juce::Rectangle<float> area ((float)((k % 8) * cell), (float)((k / 8) * cell), (float)cell, (float)cell);
        const auto centre = area.getCentre();
        const auto disc = area.reduced (6.0f);

        g.setColour (juce::Colour (0xffb9bcc2));
        g.fillEllipse (disc);
        g.setColour (juce::Colour (0xff3a2a1c));
        g.drawEllipse (disc.reduced (40.0f), 3.0f);
        g.setColour (juce::Colour (0xff505257));
        g.drawEllipse (disc, 4.0f);

        // Counter-clockwise on screen is a negative clockwise angle.
        const auto turn = -juce::degreesToRadians (6.0f * (float)k);
        // Angle 0 points straight up, with the tip 118 px from the centre. At k = 15 the turn is
        // -90°, so the tip lies 118 px left of the centre.
        const juce::Point<float> tip (centre.x + std::sin (turn) * 118.0f, centre.y - std::cos (turn) * 118.0f);
        g.setColour (juce::Colour (0xffd8332a));
        g.drawLine ({centre, tip}, 10.0f);

        g.setColour (juce::Colour (0xff101114));
        g.fillEllipse (juce::Rectangle<float> (86.0f, 86.0f).withCentre (centre));
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (44.0f, juce::Font::bold));
        g.drawText (juce::String (k), juce::Rectangle<float> (86.0f, 86.0f).withCentre (centre),
                    juce::Justification::centred, false);
    }

    return atlas;
}

} // namespace ferrovox::snapshot
