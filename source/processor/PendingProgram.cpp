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

void PendingProgram::request (int index, std::uint64_t askedAt) noexcept
{
    constexpr std::uint64_t indexMask = (std::uint64_t (1) << indexBits) - 1;
    if (index < 0 || static_cast<std::uint64_t> (index) > indexMask)
        return;
    waiting.store ((askedAt << indexBits) | static_cast<std::uint64_t> (index));
}

PendingProgram::Request PendingProgram::unpack (std::uint64_t word) noexcept
{
    if (word == nothingWaiting)
        return {};
    constexpr std::uint64_t indexMask = (std::uint64_t (1) << indexBits) - 1;
    return { static_cast<int> (word & indexMask), word >> indexBits };
}

void PendingProgram::timerCallback()
{
    if (peek() != none)
        onRequestWaiting();
}
