#pragma once

#include <juce_events/juce_events.h>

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
