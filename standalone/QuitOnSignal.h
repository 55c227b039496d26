#pragma once

#include <juce_events/juce_events.h>

#include <csignal>
#include <functional>

namespace ferrovox
{

/** Turns SIGTERM and SIGINT into a call on the message thread.

    While an instance lives, either signal makes the message loop call onSignal (once per
    signal), so the application can save its settings and quit the way it does when its window
    is closed, rather than dying where it stands. The signal handler only writes a byte into a
    pipe that the message loop watches. Only one instance may exist at a time.
*/
class QuitOnSignal
{
public:
    explicit QuitOnSignal (std::function<void()> onSignal);
    ~QuitOnSignal();

    /** True when both handlers are in place. */
    bool isActive() const noexcept { return active; }

private:
    std::function<void()> callback;
    int pipeEnds[2] = { -1, -1 };
    struct sigaction previousTerm {}, previousInt {};
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE (QuitOnSignal)
};

} // namespace ferrovox
