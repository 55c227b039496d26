#pragma once

namespace ferrovox::test
{

/** Counts the allocations made on the calling thread while it exists. */
class AllocationCounter
{
public:
    AllocationCounter() noexcept;
    ~AllocationCounter();

    long long count() const noexcept;
};

} // namespace ferrovox::test
