#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

/** A program change that reached the processor away from the message thread, waiting there.

    Asking takes no lock and allocates nothing, so even the audio thread may ask. A timer on the
    message thread sees the request and runs the owner's callback, which takes the index away; the
    latest request wins.
*/
class PendingProgram final : private juce::Timer
{
public:
    static constexpr int none = -1;

    explicit PendingProgram (std::function<void()> callback);
    ~PendingProgram() override;

    /** Any thread. A negative index names no program and is ignored. */
    void request (int index) noexcept;

    /** The index waiting to be loaded, or `none`. */
    int peek() const noexcept { return waiting.load(); }

    /** Takes the waiting index away and returns it, or `none`. */
    int take() noexcept { return waiting.exchange (none); }

private:
    void timerCallback() override;

    std::atomic<int> waiting { none };
    std::function<void()> onRequestWaiting;

    JUCE_DECLARE_NON_COPYABLE (PendingProgram)
};
