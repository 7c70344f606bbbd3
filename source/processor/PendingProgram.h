#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>

/** A program change that reached the processor away from the message thread, waiting there.

    Asking allocates nothing and posts no message, and holds one lock only as long as it takes to
    wake a thread that every instance shares, which hands the request on to the message thread (a
    host asks on a thread of its own, never the audio thread). There the owner's callback runs and
    takes it away; the latest request wins. A request is first offered 50 ms after it comes, and again
    every 50 ms while it waits; while none waits, nothing runs. Each request carries the time it was asked at, so that its
    load can leave alone what changed after it (see ParameterChangeStamps).
*/
class PendingProgram final : private juce::AsyncUpdater, private juce::Timer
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

    /** Any thread. An index that is negative, or beyond any list of presets, is ignored. */
    void request (int index, std::uint64_t askedAt) noexcept;

    /** The index waiting to be loaded, or `none`. */
    int peek() const noexcept { return unpack (waiting.load()).index; }

    /** The request waiting, without taking it away; its index is `none` when there is none. */
    Request peekRequest() const noexcept { return unpack (waiting.load()); }

    /** Takes the waiting request away; its index is `none` when there was none. */
    Request take() noexcept { return unpack (waiting.exchange (nothingWaiting)); }

private:
    class Waker;

    // The index and the time share one word, so a request is always read whole, whichever threads
    // ask at once. 2^44 changes outlast any session; 2^20 presets outnumber any folder.
    static constexpr int indexBits = 20;
    static constexpr std::uint64_t nothingWaiting = ~std::uint64_t (0);

    static Request unpack (std::uint64_t word) noexcept;
    void handleAsyncUpdate() override;
    void timerCallback() override;
    void offerWaitingRequest();

    std::atomic<std::uint64_t> waiting { nothingWaiting };
    std::function<void()> onRequestWaiting;
    juce::SharedResourcePointer<Waker> waker;

    JUCE_DECLARE_NON_COPYABLE (PendingProgram)
};
