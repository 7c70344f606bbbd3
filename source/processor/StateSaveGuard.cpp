#include "StateSaveGuard.h"

#include <utility>

StateSaveGuard::StateSaveGuard (Writer liveStateWriter)
    : writeLiveState (std::move (liveStateWriter))
{
}

std::shared_ptr<const juce::MemoryBlock> StateSaveGuard::stateWhileChanging() const
{
    const juce::SpinLock::ScopedLockType hold (lock);
    return changesGoingOn > 0 ? stateBeforeChanges : nullptr;
}

void StateSaveGuard::save (juce::MemoryBlock& destination) const
{
    // The lock is held only while the live state is written, never for a whole change: a change
    // going on, however long it takes, gives the state from before it at once.
    const juce::ScopedLock writing (liveWrite);
    if (const auto before = stateWhileChanging())
    {
        destination = *before;
        return;
    }
    writeLiveState (destination);
}

StateSaveGuard::Change::Change (StateSaveGuard& guardToHold)
    : guard (guardToHold)
{
    const juce::ScopedLock writing (guard.liveWrite);
    {
        const juce::SpinLock::ScopedLockType hold (guard.lock);
        if (guard.changesGoingOn > 0)
        {
            // Another change is on its way (a restore that stopped waiting for a slow load): the
            // state from before the first one stays the one to save.
            ++guard.changesGoingOn;
            return;
        }
    }

    auto before = std::make_shared<juce::MemoryBlock>();
    guard.writeLiveState (*before);

    const juce::SpinLock::ScopedLockType hold (guard.lock);
    guard.stateBeforeChanges = std::move (before);
    ++guard.changesGoingOn;
}

StateSaveGuard::Change::~Change()
{
    std::shared_ptr<const juce::MemoryBlock> released; // freed outside the lock
    const juce::SpinLock::ScopedLockType hold (guard.lock);
    if (--guard.changesGoingOn == 0)
        released = std::exchange (guard.stateBeforeChanges, nullptr);
}
