/*
 * Uses a pipe to move SIGTERM and SIGINT from the signal handler onto the message thread. The
 * handler writes the signal number as one byte to the pipe's write end. The message loop watches
 * the read end and calls the callback once for each byte it reads. The destructor restores the
 * earlier handlers before closing the pipe, and the single global write end allows only one
 * instance at a time.
 */
#include "QuitOnSignal.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace ferrovox
{

namespace
{
    volatile sig_atomic_t signalPipe = -1;

    extern "C" void writeSignalToPipe (int signalNumber)
    {
        // write can change errno; restoring it keeps the interrupted code's errno intact.
        const int savedErrno = errno;
        const auto byte = (unsigned char) signalNumber;
        [[maybe_unused]] const auto written = ::write (signalPipe, &byte, 1);
        errno = savedErrno;
    }
} // namespace

QuitOnSignal::QuitOnSignal (std::function<void()> onSignal) : callback (std::move (onSignal))
{
    jassert (signalPipe == -1);

    // Non-blocking, so a full pipe never stalls the handler. If the pipe cannot be made, no
    // handler is installed and active stays false.
    if (::pipe2 (pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    signalPipe = pipeEnds[1];

    juce::LinuxEventLoop::registerFdCallback (pipeEnds[0], [this] (int fd) {
        unsigned char bytes[16];
        // One wake reads at most 16 bytes; a failed read returns -1, and then the loop does not
        // run.
        const auto count = ::read (fd, bytes, sizeof (bytes));

        for (ssize_t i = 0; i < count; ++i)
            if (callback != nullptr)
                callback();
    });

    struct sigaction action {};
    action.sa_handler = writeSignalToPipe;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;

    active = ::sigaction (SIGTERM, &action, &previousTerm) == 0 && ::sigaction (SIGINT, &action, &previousInt) == 0;
}

QuitOnSignal::~QuitOnSignal()
{
    if (pipeEnds[0] < 0)
        return;

    ::sigaction (SIGTERM, &previousTerm, nullptr);
    ::sigaction (SIGINT, &previousInt, nullptr);
    juce::LinuxEventLoop::unregisterFdCallback (pipeEnds[0]);

    signalPipe = -1;
    ::close (pipeEnds[0]);
    ::close (pipeEnds[1]);
}

} // namespace ferrovox
