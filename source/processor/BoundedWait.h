#pragma once

#include <juce_core/juce_core.h>

/** Checks `done` every millisecond until it holds (true) or longestWaitMs have passed (false). The
    time is measured as a difference, so the millisecond counter wrapping around cannot cut it short. */
template <typename Condition>
bool waitAtMost (int longestWaitMs, Condition&& done)
{
    const auto start = juce::Time::getMillisecondCounter();
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() - start >= (juce::uint32) longestWaitMs)
            return false;
        juce::Thread::sleep (1);
    }
    return true;
}

/** Holds a critical section for its lifetime if it can get it within a bound, and goes on without it
    otherwise. For a host's thread waiting on work of our message thread: that work may itself be
    waiting for the host, and the host must never hang on us. */
class BoundedLock
{
public:
    BoundedLock (const juce::CriticalSection& sectionToHold, int longestWaitMs)
        : section (sectionToHold),
          held (waitAtMost (longestWaitMs, [this] { return section.tryEnter(); }))
    {
    }

    ~BoundedLock()
    {
        if (held)
            section.exit();
    }

    BoundedLock (const BoundedLock&) = delete;
    BoundedLock& operator= (const BoundedLock&) = delete;

private:
    const juce::CriticalSection& section;
    const bool held;
};
