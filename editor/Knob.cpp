/*
 * A rotary slider that adds a right-click menu and a Shift fine drag on top of juce::Slider's
 * mouse handling. mouseDown stores a drag anchor. mouseDrag either works out a fine value from
 * that anchor, or passes the event to the slider and then re-anchors. The menu's reset and the
 * typed-value dialog both finish in setValueAsGesture, which wraps the change in drag
 * notifications. The asynchronous callbacks reach the knob and the dialog only through
 * SafePointers.
 */
#include "editor/Knob.h"

#include "look/DialogFocus.h"

namespace Orvendel
{

Knob::Knob()
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setScrollWheelEnabled (true);
}

Knob::~Knob() = default;

void Knob::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        // The slider's own mouse-down is skipped: no drag and no parameter gesture starts.
        juce::PopupMenu menu;
        menu.addItem (enterValueItem, "Enter value...");
        menu.addItem (resetToDefaultItem, "Reset to default");

        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                            [safeThis = juce::Component::SafePointer<Knob> (this)] (int result)
                            {
                                if (safeThis != nullptr)
                                    safeThis->handleMenuResult (result);
                            });
        return;
    }

    dragStartY = e.y;
    dragStartValue = getValue();
    juce::Slider::mouseDown (e);
}

void Knob::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isShiftDown())
    {
        // The value is measured from the anchor, not from the last event, so it follows the whole
        // movement since Shift took over.
        setValue (fineDragValue (dragStartValue, dragStartY, e.y, getRange(), getMouseDragSensitivity()),
                  juce::sendNotificationSync);
        return;
    }

    if (isEnabled())
        juce::Slider::mouseDrag (e);

    // Re-anchoring on every normal drag event lets Shift take over from the current point and value.
    dragStartY = e.y;
    dragStartValue = getValue();
}

void Knob::handleMenuResult (int result)
{
    if (result == enterValueItem)
        showValueInput();
    else if (result == resetToDefaultItem && isDoubleClickReturnEnabled())
        setValueAsGesture (getDoubleClickReturnValue());
}

void Knob::setValueAsGesture (double newValue)
{
    // The drag notifications make a parameter attachment open and close a host gesture around
    // the change, as a drag does.
    const juce::Slider::ScopedDragNotification gesture (*this);
    setValue (newValue, juce::sendNotificationSync);
}

void Knob::showValueInput()
{
    // The final true passed to enterModalState deletes the window once it is dismissed, so this
    // raw new needs no other owner.
    auto* window =
        new juce::AlertWindow ("Enter value", "Type a value for " + getName() + ":", juce::MessageBoxIconType::NoIcon);
    // The field starts with the current value, written with four decimal places.
    window->addTextEditor ("v", juce::String (getValue(), 4));
    window->addButton ("Set", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0);

    juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);
    juce::Component::SafePointer<Knob> safeThis (this);

    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [safeWindow, safeThis] (int result)
                                 {
                                     // The Cancel button (result 0) or a closed dialog or knob
                                     // leaves the value as it was.
                                     if (result != 1 || safeWindow == nullptr || safeThis == nullptr)
                                         return;

                                     const auto value =
                                         typedValue (safeWindow->getTextEditorContents ("v"), safeThis->getRange());
                                     safeThis->setValueAsGesture (value);
                                 }),
                             true);
    kestrune::focusTextField (*window, "v");
}

double Knob::fineDragValue (double startValue, int startY, int y, juce::Range<double> range, int sensitivity)
{
    const auto pixelsForFullRange = (double)juce::jmax (sensitivity, 1) * 10.0;
    // Example: range 0 to 10 and sensitivity 250 make a full range 2500 pixels, so moving 125
    // pixels up (startY − y = 125) adds 0.5.
    const auto value = startValue + range.getLength() * (double)(startY - y) / pixelsForFullRange;
    return range.clipValue (value);
}

double Knob::typedValue (const juce::String& text, juce::Range<double> range)
{
    // Example: with range −12 to 12, typing 40 gives 12.
    return range.clipValue (text.getDoubleValue());
}

} // namespace Orvendel
