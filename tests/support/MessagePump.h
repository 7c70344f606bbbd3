#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
// JUCE's own step of the Linux message loop; the public loops are compiled out without modal loops.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

/** Delivers every message already posted to the message thread; call it on that thread. */
inline void deliverPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

/** Turns the message loop, on the message thread, until `done` holds; false when the bound (by
    default a generous one) passes first. Timers and work posted from other threads arrive meanwhile. */
inline bool turnMessageLoopUntil (const std::function<bool()>& done, juce::uint32 milliseconds = 5000)
{
    const auto giveUpAt = juce::Time::getMillisecondCounter() + milliseconds;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > giveUpAt)
            return false;
        deliverPendingMessages();
        juce::Thread::sleep (5);
    }
    return true;
}

/** Turns the message loop long enough for work put off for the message thread to run its course. */
inline void turnMessageLoopAWhile()
{
    const auto until = juce::Time::getMillisecondCounter() + 400;
    turnMessageLoopUntil ([until] { return juce::Time::getMillisecondCounter() > until; });
}
