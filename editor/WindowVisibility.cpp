// The X11 declarations of JUCE's windowing come with its module header only when asked for first.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/WindowVisibility.h"

#if JUCE_LINUX || JUCE_BSD

/** A connection to the X server of our own, listening for one window's visibility changes. JUCE's
    connection keeps its own event mask on the window untouched. */
struct WindowVisibility::Native
{
    ~Native()
    {
        if (display != nullptr)
            juce::X11Symbols::getInstance()->xCloseDisplay (display);
    }

    /** Starts listening to the window's visibility changes, once per window. */
    void watch (::Window window)
    {
        auto* x = juce::X11Symbols::getInstance();

        if (display == nullptr && !triedToConnect)
        {
            triedToConnect = true;
            display = x->xOpenDisplay (nullptr);
        }

        if (display != nullptr && window != 0 && window != watched)
        {
            watched = window;
            fullyCovered = false;
            x->xSelectInput (display, window, VisibilityChangeMask);
            x->xFlush (display);
        }
    }

    bool canBeSeen (::Window window)
    {
        auto* x = juce::X11Symbols::getInstance();
        watch (window);

        if (display == nullptr || window == 0)
            return true;

        XEvent event;

        while (x->xCheckTypedWindowEvent (display, window, VisibilityNotify, &event))
            fullyCovered = event.xvisibility.state == VisibilityFullyObscured;

        // Unviewable: the window or one of its ancestors (a host's window) is not mapped.
        XWindowAttributes attributes;

        if (x->xGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state != IsViewable)
            return false;

        return !fullyCovered;
    }

    ::Display* display = nullptr;
    bool triedToConnect = false;
    ::Window watched = 0;
    bool fullyCovered = false;
};

#else

struct WindowVisibility::Native
{
    void watch (void*) {}
    bool canBeSeen (void*) { return true; }
};

#endif

WindowVisibility::WindowVisibility() : native (std::make_unique<Native>()) {}

WindowVisibility::~WindowVisibility() = default;

bool WindowVisibility::canBeSeen (juce::Component& component)
{
    auto* peer = component.getPeer();

    if (peer == nullptr)
        return true;

    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (!c->isVisible())
            return false;

#if JUCE_LINUX || JUCE_BSD
    const auto window = (::Window)(juce::pointer_sized_uint)peer->getNativeHandle();
#else
    const auto window = peer->getNativeHandle();
#endif
    native->watch (window);

    // Asking the window system takes a few round trips to the server: while the window is seen
    // it is asked on every fourth call, so that hiding is noticed within four ticks; while it
    // is not, on every call, so that it is painted again at once when it shows.
    if (seen && ++callsSinceAsked < askEvery)
        return true;

    callsSinceAsked = 0;
    seen = !peer->isMinimised() && native->canBeSeen (window);
    return seen;
}
