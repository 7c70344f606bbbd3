#pragma once

#include <atomic>

namespace nimbra
{

/** A value that one thread writes and another reads without a lock.

    Every load and store is a relaxed atomic access: a reader always sees a value
    that was written, never a torn one, and no ordering between fields is implied.
    Copying copies the current value, so records holding these stay copyable.
*/
template <typename T>
class Relaxed
{
public:
    static_assert (std::atomic<T>::is_always_lock_free, "must be usable on the audio thread");

    Relaxed (T initial = T {}) noexcept : value (initial) {}
    Relaxed (const Relaxed& other) noexcept : value (other.load()) {}

    Relaxed& operator= (const Relaxed& other) noexcept { store (other.load()); return *this; }
    Relaxed& operator= (T newValue) noexcept { store (newValue); return *this; }

    operator T() const noexcept { return load(); }

    T load() const noexcept { return value.load (std::memory_order_relaxed); }
    void store (T newValue) noexcept { value.store (newValue, std::memory_order_relaxed); }

private:
    std::atomic<T> value;
};

} // namespace nimbra
