/*
 * Replaces the global operator new and delete, so that each heap allocation made on a thread
 * raises a thread-local count while an AllocationCounter is counting. allocate does both the
 * counting and the allocating. Every delete form frees with std::free, which releases memory from
 * both malloc and aligned_alloc.
 */
#include "AllocationCounter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace
{
// Per thread, so the message thread and JUCE's helpers never disturb a count.
thread_local bool counting = false;
thread_local int allocations = 0;

// Counts the request before allocating, so a request that later throws is still counted.
void* allocate (std::size_t size, std::size_t alignment)
{
    if (counting)
        ++allocations;

    // A zero-byte request still gets a distinct pointer, as operator new requires.
    if (size == 0)
        size = 1;

    // aligned_alloc needs a size that is a multiple of the alignment, so the size is rounded up:
    // 100 bytes at an alignment of 64 becomes 128.
    void* memory = alignment > alignof (std::max_align_t)
                       ? std::aligned_alloc (alignment, (size + alignment - 1) / alignment * alignment)
                       : std::malloc (size);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}
} // namespace

AllocationCounter::AllocationCounter() noexcept
{
    // Construction resets the thread's count, so a second counter created on the same thread would
    // reset it as well.
    allocations = 0;
    counting = true;
}

AllocationCounter::~AllocationCounter()
{
    counting = false;
}

int AllocationCounter::count() const noexcept
{
    return allocations;
}

void* operator new (std::size_t size) { return allocate (size, 0); }
void* operator new[] (std::size_t size) { return allocate (size, 0); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocate (size, (std::size_t) alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocate (size, (std::size_t) alignment); }

void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
