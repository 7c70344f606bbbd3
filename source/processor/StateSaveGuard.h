#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** Keeps every saved state whole while a preset load or a restore changes the program, the name and
    the values one after another.

    Whoever makes such a change holds a `Change` for as long as it takes; a save meanwhile gets the
    state as it stood when the change began, at once, however long the change takes (a host may take
    its time over each value it hears of). Otherwise a save writes the live state, and no change
    begins while it does: the only wait is for one such write.
*/
class StateSaveGuard
{
public:
    using Writer = std::function<void (juce::MemoryBlock&)>;

    /** The writer puts the live state into a block; it runs on the saving or changing thread. */
    explicit StateSaveGuard (Writer liveStateWriter);

    /** Any thread: the live state, or the state from before a change still going on. */
    void save (juce::MemoryBlock& destination) const;

    class Change
    {
    public:
        explicit Change (StateSaveGuard& guardToHold);
        ~Change();

        Change (const Change&) = delete;
        Change& operator= (const Change&) = delete;

    private:
        StateSaveGuard& guard;
    };

private:
    /** The state from before the changes going on, or null when none is. */
    std::shared_ptr<const juce::MemoryBlock> stateWhileChanging() const;

    const Writer writeLiveState;

    // Held while the live state is written, by a save or by a change about to begin. Re-entrant,
    // since a host may save from inside a call that writing the state leads to.
    juce::CriticalSection liveWrite;

    // Held only to read or swap these two.
    mutable juce::SpinLock lock;
    int changesGoingOn = 0;
    std::shared_ptr<const juce::MemoryBlock> stateBeforeChanges;

    JUCE_DECLARE_NON_COPYABLE (StateSaveGuard)
};
