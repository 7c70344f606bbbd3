#include "StateSaveGuard.h"

namespace
{
// A save that sees a change begin while it writes tries again; a change lasts far longer than a
// write, so the next attempt finds it going on and takes the state from before it.
constexpr int longestSaveAttempts = 8;
} // namespace

StateSaveGuard::StateSaveGuard (Writer liveStateWriter)
    : writeLiveState (std::move (liveStateWriter))
{
}

void StateSaveGuard::save (juce::MemoryBlock& destination) const
{
    for (int attempt = 0;; ++attempt)
    {
        std::uint64_t begunBefore = 0;
        {
            const juce::SpinLock::ScopedLockType hold (lock);
            if (changesGoingOn > 0)
            {
                destination = stateBeforeChanges;
                return;
            }
            begunBefore = changesBegun;
        }

        juce::MemoryBlock live;
        writeLiveState (live);

        const juce::SpinLock::ScopedLockType hold (lock);
        if (changesBegun == begunBefore || attempt + 1 == longestSaveAttempts)
        {
            destination.swapWith (live);
            return;
        }
    }
}

StateSaveGuard::Change::Change (StateSaveGuard& guardToHold)
    : guard (guardToHold)
{
    {
        const juce::SpinLock::ScopedLockType hold (guard.lock);
        if (guard.changesGoingOn > 0)
        {
            // Another change is on its way (a restore that stopped waiting for a slow load): the
            // state from before the first one stays the one to save.
            ++guard.changesGoingOn;
            ++guard.changesBegun;
            return;
        }
    }

    juce::MemoryBlock before;
    guard.writeLiveState (before);

    const juce::SpinLock::ScopedLockType hold (guard.lock);
    if (guard.changesGoingOn == 0)
        guard.stateBeforeChanges.swapWith (before);
    ++guard.changesGoingOn;
    ++guard.changesBegun;
}

StateSaveGuard::Change::~Change()
{
    juce::MemoryBlock released;
    const juce::SpinLock::ScopedLockType hold (guard.lock);
    if (--guard.changesGoingOn == 0)
        guard.stateBeforeChanges.swapWith (released);
}
