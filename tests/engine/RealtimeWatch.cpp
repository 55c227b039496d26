// Lock calls: this test program defines the C library's lock entry points and forwards them, so
// that every lock taken through libc or libstdc++ (std::mutex, juce::CriticalSection, ...) is seen.
// System calls: a seccomp filter on one thread turns each of its system calls into a notification
// that a supervisor thread counts and lets continue.

#include "RealtimeWatch.h"
#include "ThreadTally.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <thread>

#include <dlfcn.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ferrovox::test
{
namespace
{
    using Locks = ThreadTally<LockCounter>;

    inline void noteLock() noexcept { Locks::note(); }

    template <typename Function>
    Function next (Function& cached, const char* name) noexcept
    {
        if (cached == nullptr)
            cached = reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
        return cached;
    }

    // The supervisor reads these while the watched thread is stopped in the system call it reports,
    // so the region's state it sees is the one that call was made in.
    std::atomic<bool> countingSystemCalls { false };
    std::atomic<long long> systemCalls { 0 };
    std::atomic<int> firstSystemCall { -1 };

    int installFilter() noexcept
    {
        sock_filter filter[] = {
            BPF_STMT (BPF_LD | BPF_W | BPF_ABS, (unsigned int) offsetof (seccomp_data, arch)),
            BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
            BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
        };
        sock_fprog program { (unsigned short) (sizeof (filter) / sizeof (filter[0])), filter };

        if (prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
            return -errno;
        const auto fd = (int) syscall (SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program);
        return fd >= 0 ? fd : -errno;
    }

    /** Answers every notification with "continue" until `stop`; never allocates or locks, since
        the watched thread may hold the allocator's lock while it waits for an answer. */
    void supervise (int fd, const std::atomic<bool>& stop) noexcept
    {
        alignas (16) unsigned char request[1024];
        alignas (16) unsigned char response[1024];

        while (! stop.load())
        {
            pollfd poller { fd, POLLIN, 0 };
            if (poll (&poller, 1, 20) <= 0)
                continue;
            if ((poller.revents & POLLIN) == 0)
                break; // the filter's last thread has gone

            std::memset (request, 0, sizeof (request));
            auto* notification = reinterpret_cast<seccomp_notif*> (request);
            if (ioctl (fd, SECCOMP_IOCTL_NOTIF_RECV, notification) != 0)
                continue;

            if (countingSystemCalls.load())
            {
                int none = -1;
                firstSystemCall.compare_exchange_strong (none, notification->data.nr);
                systemCalls.fetch_add (1);
            }

            std::memset (response, 0, sizeof (response));
            auto* answer = reinterpret_cast<seccomp_notif_resp*> (response);
            answer->id = notification->id;
            answer->flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
            ioctl (fd, SECCOMP_IOCTL_NOTIF_SEND, answer);
        }
    }
} // namespace

LockCounter::LockCounter() noexcept { Locks::start(); }

LockCounter::~LockCounter() { Locks::stop(); }

long long LockCounter::count() const noexcept { return Locks::count; }

bool WatchedThread::run (const std::function<void()>& job, std::string& whyNot)
{
    std::atomic<int> listener { 0 };
    std::atomic<bool> go { false }, stop { false };

    std::thread watched ([&] {
        const int fd = installFilter();
        listener = fd < 0 ? fd : fd + 1; // 0 stays "not yet"
        while (fd >= 0 && ! go.load())
            std::this_thread::yield();
        job();
    });

    int fd = 0;
    while ((fd = listener.load()) == 0)
        std::this_thread::yield();

    if (fd < 0)
    {
        watched.join(); // the job ran unwatched
        whyNot = std::string ("the kernel refused a seccomp filter: ") + std::strerror (-fd);
        return false;
    }

    --fd;
    std::thread supervisor ([fd, &stop] { supervise (fd, stop); });
    go = true;
    watched.join();
    stop = true;
    supervisor.join();
    close (fd);
    return true;
}

SystemCallCounter::SystemCallCounter() noexcept
{
    systemCalls = 0;
    firstSystemCall = -1;
    countingSystemCalls = true;
}

SystemCallCounter::~SystemCallCounter() { countingSystemCalls = false; }

long long SystemCallCounter::count() const noexcept { return systemCalls.load(); }

int SystemCallCounter::first() const noexcept { return firstSystemCall.load(); }

} // namespace ferrovox::test

using ferrovox::test::next;
using ferrovox::test::noteLock;

extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        static int (*real) (pthread_mutex_t*) = nullptr;
        noteLock();
        return next (real, "pthread_mutex_lock") (mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        static int (*real) (pthread_mutex_t*) = nullptr;
        noteLock();
        return next (real, "pthread_mutex_trylock") (mutex);
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
    {
        static int (*real) (pthread_rwlock_t*) = nullptr;
        noteLock();
        return next (real, "pthread_rwlock_rdlock") (lock);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
    {
        static int (*real) (pthread_rwlock_t*) = nullptr;
        noteLock();
        return next (real, "pthread_rwlock_wrlock") (lock);
    }

    int pthread_mutex_timedlock (pthread_mutex_t* mutex, const struct timespec* until)
    {
        static int (*real) (pthread_mutex_t*, const struct timespec*) = nullptr;
        noteLock();
        return next (real, "pthread_mutex_timedlock") (mutex, until);
    }

    int pthread_spin_lock (pthread_spinlock_t* lock)
    {
        static int (*real) (pthread_spinlock_t*) = nullptr;
        noteLock();
        return next (real, "pthread_spin_lock") (lock);
    }

    int sem_wait (sem_t* semaphore)
    {
        static int (*real) (sem_t*) = nullptr;
        noteLock();
        return next (real, "sem_wait") (semaphore);
    }

    int sem_timedwait (sem_t* semaphore, const struct timespec* until)
    {
        static int (*real) (sem_t*, const struct timespec*) = nullptr;
        noteLock();
        return next (real, "sem_timedwait") (semaphore, until);
    }
}
