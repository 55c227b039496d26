#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Orvendel
{

/** The rotary control of the continuous parameters.

    A vertical-drag rotary slider without a text box, with two additions: holding Shift while
    dragging moves the value ten times more finely, and a right-click opens a menu with
    "Enter value..." (a typed value) and "Reset to default". Double-click and Alt-click reset,
    the mouse wheel and the parameter gestures are the slider's own behaviour. The component
    name (the parameter's identifier) is shown by the value dialog.
*/
class Knob : public juce::Slider
{
public:
    /** Menu item identifiers of the right-click menu. */
    enum MenuItem
    {
        enterValueItem = 1,
        resetToDefaultItem = 2
    };

    Knob();
    ~Knob() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

    /** Opens the asynchronous "Enter value" dialog. Its result is applied only when both the
        dialog and this knob still exist. */
    void showValueInput();

    /** Acts on a result of the right-click menu: 0 dismissed, or one of MenuItem. */
    void handleMenuResult (int result);

    /** Sets a value the way one complete drag would: drag start, the change, drag end (so an
        attached parameter sees one host gesture around it). */
    void setValueAsGesture (double newValue);

    /** The value of a fine drag: a full-range move takes ten times the drag sensitivity, moving
        up increases the value, and the result stays within the range. `startY` and `y` are whole
        pixels; a sensitivity below 1 counts as 1. */
    static double fineDragValue (double startValue, int startY, int y, juce::Range<double> range, int sensitivity);

    /** The value that typed text asks for: the leading number of the text (other text around
        it is ignored, no number counts as 0), clamped to the range. */
    static double typedValue (const juce::String& text, juce::Range<double> range);

private:
    int dragStartY = 0;
    double dragStartValue = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

} // namespace Orvendel
