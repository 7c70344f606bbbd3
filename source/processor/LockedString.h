#pragma once

#include <juce_core/juce_core.h>

/** A string that the message thread, a host thread and the editor share.

    Only the assignment or the copy happens under the lock: readers take a copy and work on that.
*/
struct LockedString
{
    explicit LockedString (juce::String initial = {}) : value (std::move (initial)) {}

    void set (const juce::String& newValue)
    {
        const juce::SpinLock::ScopedLockType hold (lock);
        value = newValue;
    }

    juce::String get() const
    {
        const juce::SpinLock::ScopedLockType hold (lock);
        return value;
    }

    juce::String value;
    mutable juce::SpinLock lock;
};
