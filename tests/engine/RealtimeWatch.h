#pragma once

#include <functional>
#include <string>

namespace ferrovox::test
{

/** Counts the lock calls (mutex, read-write lock, spin lock, condition and semaphore waits) made
    through the C library on the calling thread while it exists. */
class LockCounter
{
public:
    LockCounter() noexcept;
    ~LockCounter();

    long long count() const noexcept;
};

/** A thread whose every system call stops until a supervisor thread has looked at it (a seccomp
    user-notification filter) and then goes ahead unchanged. System calls made while a
    `SystemCallCounter` exists on the watched thread are counted.
*/
namespace WatchedThread
{
    /** Runs `job` on a new watched thread and waits for it. Returns false, with the reason, when
        the kernel does not allow the filter: the job has then run unwatched, and no system call
        was counted. */
    bool run (const std::function<void()>& job, std::string& whyNot);
} // namespace WatchedThread

/** Counts the system calls made on the watched thread while it exists. */
class SystemCallCounter
{
public:
    SystemCallCounter() noexcept;
    ~SystemCallCounter();

    long long count() const noexcept;
    /** The number of the first system call counted (see <sys/syscall.h>), or -1. */
    int first() const noexcept;
};

} // namespace ferrovox::test
