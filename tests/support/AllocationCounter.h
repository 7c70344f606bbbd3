#pragma once

/** Counts the heap allocations made through operator new on the calling thread while it is alive,
    so a test can show that an audio path allocates nothing. */
class AllocationCounter
{
public:
    AllocationCounter() noexcept;
    ~AllocationCounter();

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    int count() const noexcept;
};
