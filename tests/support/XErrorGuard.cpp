// The GUI and host tests open real windows (menus, dialogs, a hosted plug-in's editor) on a bare
// X server without a window manager, where some of the window properties JUCE sets name atoms
// that do not exist. JUCE leaves X error handling to the host application when it runs as a
// plug-in or hosts one, and Xlib's own handler ends the process on the first such harmless error.
// These test programs are the host here, so they install a handler that ignores them, before
// JUCE opens the display.

#include <X11/Xlib.h>

namespace
{
int ignoreXError (Display*, XErrorEvent*) { return 0; }

const bool installed = []
{
    XSetErrorHandler (ignoreXError);
    return true;
}();
} // namespace
