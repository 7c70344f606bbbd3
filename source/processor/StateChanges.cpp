#include "StateChanges.h"

#include "BoundedWait.h"

#include <utility>

StateChanges::StateChanges (StateWriter liveStateWriter, std::function<void()> restoreLanded)
    : writeLiveState (std::move (liveStateWriter)),
      onRestoreLanded (std::move (restoreLanded))
{
}

bool StateChanges::tryToHoldFor (int milliseconds)
{
    if (! waitAtMost (milliseconds, [this] { return changing.try_lock(); }))
        return false;
    holder = std::this_thread::get_id();
    return true;
}

void StateChanges::hold()
{
    changing.lock();
    holder = std::this_thread::get_id();
}

void StateChanges::letGo()
{
    holder = std::thread::id();
    changing.unlock();
}

std::shared_ptr<const StateChanges::Restore> StateChanges::waitingRestore() const
{
    const juce::SpinLock::ScopedLockType reading (lock);
    return waiting;
}

bool StateChanges::landWaitingRestores()
{
    bool landed = false;
    while (const auto next = waitingRestore())
    {
        // A save that has begun writing the live state finishes first. The restore stays waiting
        // while it lands, so saves meanwhile hold it whole.
        {
            const juce::ScopedLock noSaveWriting (liveWrite);
        }
        next->land();
        landed = true;

        std::shared_ptr<const Restore> done; // freed outside the lock
        const juce::SpinLock::ScopedLockType swapping (lock);
        if (waiting == next) // a newer one stays, and lands next
            done = std::exchange (waiting, nullptr);
    }
    return landed;
}

bool StateChanges::landRestoresLeftBehind()
{
    // A restore that gave up waiting just as the holder let go would otherwise wait for the next change.
    bool landed = false;
    while (waitingRestore() != nullptr && tryToHoldFor (0))
    {
        landed = landWaitingRestores() || landed;
        letGo();
    }
    return landed;
}

void StateChanges::restore (std::shared_ptr<const Restore> restoreToLand, int longestWaitMs)
{
    {
        std::shared_ptr<const Restore> superseded; // freed outside the lock
        const juce::SpinLock::ScopedLockType swapping (lock);
        superseded = std::exchange (waiting, std::move (restoreToLand));
    }

    // Inside a change of this thread's own, or behind one that takes too long: that change lands it.
    if (heldByThisThread() || ! tryToHoldFor (longestWaitMs))
        return;

    bool landed = landWaitingRestores();
    letGo();
    landed = landRestoresLeftBehind() || landed;
    if (landed && onRestoreLanded)
        onRestoreLanded();
}

void StateChanges::save (juce::MemoryBlock& destination) const
{
    const juce::ScopedLock writing (liveWrite);
    std::shared_ptr<const juce::MemoryBlock> moment;
    {
        const juce::SpinLock::ScopedLockType reading (lock);
        if (waiting != nullptr)
            moment = std::shared_ptr<const juce::MemoryBlock> (waiting, &waiting->state);
        else
            moment = stateBeforeChange;
    }

    if (moment != nullptr)
        destination = *moment;
    else
        writeLiveState (destination);
}

StateChanges::Change::Change (StateChanges& changesToJoin)
    : changes (changesToJoin),
      hasBegun (! changes.heldByThisThread())
{
    if (! hasBegun)
        return;

    changes.hold();
    // A restore left waiting came before this change.
    restoreLanded = changes.landWaitingRestores();

    const juce::ScopedLock writing (changes.liveWrite);
    auto before = std::make_shared<juce::MemoryBlock>();
    changes.writeLiveState (*before);

    const juce::SpinLock::ScopedLockType swapping (changes.lock);
    changes.stateBeforeChange = std::move (before);
}

StateChanges::Change::~Change()
{
    if (! hasBegun)
        return;

    // A restore left waiting while this change went on is newer than it.
    restoreLanded = changes.landWaitingRestores() || restoreLanded;
    {
        std::shared_ptr<const juce::MemoryBlock> released; // freed outside the lock
        const juce::SpinLock::ScopedLockType swapping (changes.lock);
        released = std::exchange (changes.stateBeforeChange, nullptr);
    }
    changes.letGo();

    restoreLanded = changes.landRestoresLeftBehind() || restoreLanded;
    if (restoreLanded && changes.onRestoreLanded)
        changes.onRestoreLanded();
}
