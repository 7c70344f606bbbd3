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
