#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

/** Keeps every saved state whole while a preset load or a restore changes the program, the name and
    the values one after another.

    Whoever makes such a change holds a `Change` for as long as it takes; a save meanwhile gets the
    state as it stood when the change began, at once, however long the change takes (a host may take
    its time over each value it hears of). A save never waits for a change and holds no lock while
    it writes, so any thread may save, even one that a change is calling into.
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
    const Writer writeLiveState;

    // All below under the lock, which is only ever held to copy or swap them.
    mutable juce::SpinLock lock;
    int changesGoingOn = 0;
    std::uint64_t changesBegun = 0;  // tells a save that wrote the live state whether a change began meanwhile
    juce::MemoryBlock stateBeforeChanges;

    JUCE_DECLARE_NON_COPYABLE (StateSaveGuard)
};
