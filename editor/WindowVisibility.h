#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Tells whether a component's window can be seen, so that nothing is painted while it cannot.

    A component cannot be seen when it or a parent is hidden, when its window is minimised or
    unmapped (a plug-in window inside a minimised host window), or when another window covers
    it completely. The last two are asked of the X server through a connection of this object's
    own, on which it listens for the window's visibility changes. A component that is not on the
    desktop at all is drawn off screen by whoever holds it, and counts as seen.
    Message thread only; cheap enough to ask on every tick.
*/
class WindowVisibility
{
public:
    WindowVisibility();
    ~WindowVisibility();

    /** Whether `component` can be seen now. */
    bool canBeSeen (juce::Component& component);

private:
    static constexpr int askEvery = 4;

    struct Native;
    std::unique_ptr<Native> native;
    bool seen = true;
    int callsSinceAsked = 0;

    JUCE_DECLARE_NON_COPYABLE (WindowVisibility)
};
