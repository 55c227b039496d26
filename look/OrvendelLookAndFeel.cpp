/*
 * Draws combo boxes and their pop-up lists in the fixed palette held as members, with small local
 * helpers for strokes, clamped rectangles and the ticked row's label. The list background and the
 * border size work as a pair: the background draws a one-pixel outline, and the border size of one
 * keeps the rows inside it. The widgets' colour identifiers play no part, nor do the icon,
 * shortcut, submenu and text-colour arguments of a row.
 */
#include "look/OrvendelLookAndFeel.h"

namespace Orvendel
{

namespace
{
    juce::PathStrokeType thinStroke (float thickness)
    {
        return {thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt};
    }

    // Negative sizes become zero, so a box narrower than its insets draws an empty shape instead
    // of an inverted one: a 2 px wide box asks for an inner width of -1, which becomes 0.
    juce::Rectangle<float> floatRect (float x, float y, float w, float h)
    {
        return {x, y, juce::jmax (w, 0.0f), juce::jmax (h, 0.0f)};
    }

    /** The ticked row (the current preset) carries a check mark in front of its name. */
    juce::String popupItemText (const juce::String& itemText, bool isTicked)
    {
        return isTicked ? juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\x93 ")) + itemText : itemText;
    }
} // namespace

LookAndFeel::LookAndFeel() = default;
LookAndFeel::~LookAndFeel() = default;

void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (well);
    g.setColour (border);
    g.drawRect (0, 0, width, height, 1);
}

void LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                     bool isActive, bool isHighlighted, bool isTicked, bool /*hasSubMenu*/,
                                     const juce::String& itemText, const juce::String& /*shortcutKeyText*/,
                                     const juce::Drawable* /*icon*/, const juce::Colour* /*textColour*/)
{
    if (isSeparator)
    {
        // Not used by the preset list; a faint rule keeps other menus readable.
        g.setColour (border);
        // The rule is 24 px shorter than the row and one pixel high, centred in the row.
        g.fillRect (area.reduced (12, 0).withSizeKeepingCentre (juce::jmax (area.getWidth() - 24, 0), 1));
        return;
    }

    // An inactive row gets no highlight, even under the mouse.
    if (isHighlighted && isActive)
    {
        g.setColour (hoverRow);
        g.fillRect (area);
    }

    g.setFont (juce::Font (15.0f, isTicked ? juce::Font::bold : juce::Font::plain));
    // The tick wins over the active state, so a ticked but disabled row is still drawn in the
    // accent colour.
    g.setColour (isTicked ? accent : (isActive ? text : textDim));
    // The label sits 12 px in from each side and is held to one line.
    g.drawFittedText (popupItemText (itemText, isTicked),
                      juce::Rectangle<int> (area.getX() + 12, area.getY(), juce::jmax (area.getWidth() - 24, 0),
                                            juce::jmax (area.getHeight(), 0)),
                      juce::Justification::centredLeft, 1);
}

int LookAndFeel::getPopupMenuBorderSize() { return 1; }

void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool /*isButtonDown*/, int /*buttonX*/,
                                int /*buttonY*/, int /*buttonW*/, int /*buttonH*/, juce::ComboBox&)
{
    const auto w = (float)width;
    const auto h = (float)height;
    // The half-pixel insets put the thin strokes on pixel centres.
    const auto body = floatRect (0.5f, 0.5f, w - 1.0f, h - 1.0f);

    g.setColour (well);
    g.fillRoundedRectangle (body, 3.0f);

    juce::Path inner;
    inner.addRoundedRectangle (floatRect (1.5f, 1.5f, w - 3.0f, h - 3.0f), 3.0f);
    g.setColour (panel);
    g.strokePath (inner, thinStroke (0.5f));

    juce::Path outline;
    outline.addRoundedRectangle (body, 3.0f);
    g.setColour (border.withAlpha ((juce::uint8)0xcc));
    g.strokePath (outline, thinStroke (0.8f));

    juce::Path arrow;
    // An 8 px wide, 6 px tall triangle, point down and centred on the height: in a 120 x 30 box
    // its base runs from x 103 to 111 at y 12 and its tip is at (107, 18).
    arrow.addTriangle (w - 17.0f, h * 0.5f - 3.0f, w - 9.0f, h * 0.5f - 3.0f, w - 13.0f, h * 0.5f + 3.0f);
    g.setColour (textDim);
    g.fillPath (arrow);
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&) { return juce::Font (18.0f, juce::Font::bold); }

} // namespace Orvendel
