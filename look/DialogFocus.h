#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrune
{

/** Puts the keyboard focus in a dialog's text field, its text selected, so that what the user
    types replaces it and Return confirms it.

    An alert window numbers its buttons first in the focus order, so by default the focus (once
    the window has it) lands on the first button and typed text goes nowhere. The field is put
    first in the order, so that it also receives the focus when the window only becomes the
    focused window later (a host or window manager that maps it after a delay), and it takes
    the focus now if the window already can. Call after the window has entered its modal state. */
inline void focusTextField (juce::AlertWindow& window, const juce::String& fieldName)
{
    auto* field = window.getTextEditor (fieldName);

    if (field == nullptr)
        return;

    field->setExplicitFocusOrder (1);
    field->setSelectAllWhenFocused (true);

    if (window.isShowing())
        field->grabKeyboardFocus();

    // When the window manager gives the new window the focus only once it is mapped, the window
    // passes it on to the field; if the field still lacks it then, it is taken again.
    juce::MessageManager::callAsync (
        [safeField = juce::Component::SafePointer<juce::TextEditor> (field)]
        {
            if (safeField != nullptr && safeField->isShowing() && !safeField->hasKeyboardFocus (false))
                safeField->grabKeyboardFocus();
        });
}

} // namespace kestrune
