#pragma once

#include <juce_core/juce_core.h>

/** Holds a critical section for its lifetime if it can get it within a bound, and goes on without it
    otherwise. For a host's thread waiting on work of our message thread: that work may itself be
    waiting for the host, and the host must never hang on us. */
class BoundedLock
{
public:
    BoundedLock (const juce::CriticalSection& sectionToHold, int longestWaitMs) : section (sectionToHold)
    {
        const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32) longestWaitMs;
        while (! (held = section.tryEnter()) && juce::Time::getMillisecondCounter() < giveUpAt)
            juce::Thread::sleep (1);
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
    bool held = false;
};
