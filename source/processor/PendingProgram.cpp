#include "PendingProgram.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace
{
// Short enough that a program the host asks for again at once sounds at once, long enough that a
// host changing programs without pause loads no more than twenty a second.
constexpr int offerIntervalMs = 50;
} // namespace

/** The thread every instance shares, asleep until a request comes. Waking it allocates nothing and
    posts nothing; this thread then posts each waiting request on to the message thread. */
class PendingProgram::Waker final : private juce::Thread
{
public:
    Waker() : juce::Thread ("Nimbra programs") // Linux keeps only names of up to 15 characters
    {
        startThread();
    }

    ~Waker() override
    {
        stopThread (-1);
    }

    void watch (PendingProgram& pending)
    {
        const std::lock_guard<std::mutex> guard (lock);
        watched.push_back (&pending);
    }

    /** Once this returns, the thread no longer touches `pending`. */
    void forget (PendingProgram& pending)
    {
        const std::lock_guard<std::mutex> guard (lock);
        watched.erase (std::remove (watched.begin(), watched.end(), &pending), watched.end());
    }

    /** Any thread. Wakes made before the thread looks add up to one look, which serves them all. */
    void wake() noexcept { notify(); }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            wait (-1);

            const std::lock_guard<std::mutex> guard (lock);
            for (auto* pending : watched)
                if (pending->peek() != none)
                    pending->triggerAsyncUpdate();
        }
    }

    std::mutex lock;
    std::vector<PendingProgram*> watched;

    JUCE_DECLARE_NON_COPYABLE (Waker)
};

PendingProgram::PendingProgram (std::function<void()> callback)
    : onRequestWaiting (std::move (callback))
{
    waker->watch (*this);
}

PendingProgram::~PendingProgram()
{
    waker->forget (*this);
    stopTimer();
}

void PendingProgram::request (int index, std::uint64_t askedAt) noexcept
{
    constexpr std::uint64_t indexMask = (std::uint64_t (1) << indexBits) - 1;
    if (index < 0 || static_cast<std::uint64_t> (index) > indexMask)
        return;
    waiting.store ((askedAt << indexBits) | static_cast<std::uint64_t> (index));
    waker->wake();
}

PendingProgram::Request PendingProgram::unpack (std::uint64_t word) noexcept
{
    if (word == nothingWaiting)
        return {};
    constexpr std::uint64_t indexMask = (std::uint64_t (1) << indexBits) - 1;
    return { static_cast<int> (word & indexMask), word >> indexBits };
}

void PendingProgram::handleAsyncUpdate()
{
    // A request is first offered an interval after it came. A host that picks a program and restores
    // a state in one breath (Ardour does as it reopens a session) then has the restore take it away
    // before it loads, and the values the load tells the host of never reach the host after the
    // restore's. With the timer running, the timer offers this one.
    if (! isTimerRunning())
        startTimer (offerIntervalMs);
}

void PendingProgram::timerCallback()
{
    offerWaitingRequest();
}

void PendingProgram::offerWaitingRequest()
{
    if (peek() == none)
    {
        stopTimer();
        return;
    }

    onRequestWaiting();
    // An interval later the timer looks again: a request the owner could not take yet is offered
    // again, and one made meanwhile waits for the interval to pass.
    startTimer (offerIntervalMs);
}
