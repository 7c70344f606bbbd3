#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>

/** A program change that reached the processor away from the message thread, waiting there.

    Asking takes no lock and allocates nothing, so even the audio thread may ask. A timer on the
    message thread sees the request and runs the owner's callback, which takes it away; the latest
    request wins. Each request carries the time it was asked at, so that its load can leave alone
    what changed after it (see ParameterChangeStamps).
*/
class PendingProgram final : private juce::Timer
{
public:
    static constexpr int none = -1;

    struct Request
    {
        int index = none;
        std::uint64_t askedAt = 0;
    };

    explicit PendingProgram (std::function<void()> callback);
    ~PendingProgram() override;

    /** Any thread. A negative index names no program and is ignored. */
    void request (int index, std::uint64_t askedAt) noexcept;

    /** The index waiting to be loaded, or `none`. */
    int peek() const noexcept { return waiting.load(); }

    /** The request waiting, without taking it away; its index is `none` when there is none. */
    Request peekRequest() const noexcept { return { waiting.load(), askedAt.load() }; }

    /** Takes the waiting request away; its index is `none` when there was none. */
    Request take() noexcept
    {
        const int index = waiting.exchange (none);
        return { index, askedAt.load() };
    }

private:
    void timerCallback() override;

    // Two requests from two threads at the same instant may pair one's index with the other's time;
    // the later time only spares fewer changes, and no host asks twice at once.
    std::atomic<int> waiting { none };
    std::atomic<std::uint64_t> askedAt { 0 };
    std::function<void()> onRequestWaiting;

    JUCE_DECLARE_NON_COPYABLE (PendingProgram)
};
