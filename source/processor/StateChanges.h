#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

/** Moves the processor from one whole moment to the next. A preset load, a user preset save and a
    restore each change the program, the preset name and the values one after another; they happen
    one at a time, and every save made meanwhile holds one moment.

    - A load or a preset save (on the message thread) waits for the change on its way. Inside another
      change on the same thread (a host's answer to one of its values) it begins nothing.
    - A restore may come from any thread, and the host must never hang on us: when it cannot begin
      within a bound it is left waiting, and the change on its way lands it just before that change
      ends. Of several restores left waiting only the latest lands.
    - A save gets the restore waiting, as it will land, if there is one; otherwise, while a change goes
      on, the state from before that change, at once, however long the change takes (a host may take
      its time over each value it hears of); otherwise the live state, and no change begins while it
      is written.
*/
class StateChanges
{
public:
    using StateWriter = std::function<void (juce::MemoryBlock&)>;

    /** A restore as the host gave it: what makes it the live state, and that state as a block. */
    struct Restore
    {
        std::function<void()> land;
        juce::MemoryBlock state;
    };

    /** The writer puts the live state into a block. `restoreLanded` runs on the thread that landed
        one or more restores, once it holds no lock of ours. */
    StateChanges (StateWriter liveStateWriter, std::function<void()> restoreLanded);

    /** A load or a preset save: holds the right to change for its lifetime. */
    class Change
    {
    public:
        explicit Change (StateChanges& changesToJoin);
        ~Change();

        /** False inside another change on this thread, where nothing may begin. */
        bool began() const noexcept { return hasBegun; }

        Change (const Change&) = delete;
        Change& operator= (const Change&) = delete;

    private:
        StateChanges& changes;
        const bool hasBegun;
        bool restoreLanded = false;
    };

    /** Any thread: lands the restore now, or leaves it to the change on its way when that does not end
        within longestWaitMs (or is this thread's own). */
    void restore (std::shared_ptr<const Restore> restore, int longestWaitMs);

    /** Any thread: the moment to save (see above). */
    void save (juce::MemoryBlock& destination) const;

    /** Whether some thread is making a change now. */
    bool isChanging() const noexcept { return holder.load() != std::thread::id(); }

private:
    bool heldByThisThread() const noexcept { return holder.load() == std::this_thread::get_id(); }
    bool tryToHoldFor (int milliseconds);
    void hold();
    void letGo();
    /** With the right to change held: lands the restores waiting, until none is left. */
    bool landWaitingRestores();
    /** After letting go: lands a restore left meanwhile, unless another thread holds the right and
        will land it itself. */
    bool landRestoresLeftBehind();
    std::shared_ptr<const Restore> waitingRestore() const;

    const StateWriter writeLiveState;
    const std::function<void()> onRestoreLanded;

    // The right to change, and who holds it. Never held across a call into the host that the host
    // could answer on another thread by waiting for us: a restore only waits for it so long.
    std::mutex changing;
    std::atomic<std::thread::id> holder {};

    // Held while the live state is written, by a save, and by a change about to begin or a restore
    // about to land. Re-entrant, since a host may save from inside a call that writing leads to.
    juce::CriticalSection liveWrite;

    // Held only to read or swap these two.
    mutable juce::SpinLock lock;
    std::shared_ptr<const juce::MemoryBlock> stateBeforeChange;
    std::shared_ptr<const Restore> waiting;

    JUCE_DECLARE_NON_COPYABLE (StateChanges)
};
