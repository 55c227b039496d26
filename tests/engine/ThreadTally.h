#pragma once

namespace ferrovox::test
{

/** A count of events on the calling thread while a counter object is alive; `Kind` keeps the
    tallies of different events apart. Constant-initialised, so an allocation or lock hook may use
    it at any time, even before the program's own initialisation. */
template <typename Kind>
struct ThreadTally
{
    static inline thread_local bool counting = false;
    static inline thread_local long long count = 0;

    static void note() noexcept
    {
        if (counting)
            ++count;
    }

    static void start() noexcept
    {
        count = 0;
        counting = true;
    }

    static void stop() noexcept { counting = false; }
};

} // namespace ferrovox::test
