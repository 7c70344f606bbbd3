#pragma once

namespace nimbra::test
{

/** Counts calls of the global operator new made while an instance is alive. */
class AllocationCounter
{
public:
    AllocationCounter() noexcept;
    ~AllocationCounter();

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    long count() const noexcept;
};

} // namespace nimbra::test
