#include "PendingProgram.h"

namespace
{
// Short enough that a host's program change sounds at once, long enough to cost nothing while idle.
constexpr int checkIntervalMs = 50;
} // namespace

PendingProgram::PendingProgram (std::function<void()> callback)
    : onRequestWaiting (std::move (callback))
{
    startTimer (checkIntervalMs);
}

PendingProgram::~PendingProgram()
{
    stopTimer();
}

void PendingProgram::request (int index, std::uint64_t time) noexcept
{
    if (index < 0)
        return;
    askedAt.store (time);
    waiting.store (index);
}

void PendingProgram::timerCallback()
{
    if (peek() != none)
        onRequestWaiting();
}
