#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Orvendel
{

/** The house look-and-feel: a dark brown-and-amber palette for combo boxes and their pop-up
    lists.

    The palette is fixed at construction. The drawing methods read these members directly and
    ignore the widgets' colour identifiers; everything not overridden here is LookAndFeel_V4's.
*/
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();
    ~LookAndFeel() override;

    /** Fills the list with the well colour inside a one-pixel border. */
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;

    /** One list row: panel fill when highlighted, cream text, the ticked row bold amber with a
        check mark in front. */
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;

    /** Keeps the rows inside the one-pixel outline of the background. */
    int getPopupMenuBorderSize() override;

    /** A dark rounded well with a thin inner line, an outline and a small downward arrow. */
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;

    /** 18 px bold. */
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    const juce::Colour well{0xff100c08};
    const juce::Colour panel{0xff1e1b14};
    const juce::Colour border{0xff382e1e};
    const juce::Colour accent{0xffe09838};
    const juce::Colour text{0xffe8dfce};
    const juce::Colour textDim{0xff907860};
    /** The row under the mouse in a list: the accent at about a third over the well, about 2:1
        against the list so that it can be seen, with the texts still clear on it. */
    const juce::Colour hoverRow{0xff593d19};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};

} // namespace Orvendel
