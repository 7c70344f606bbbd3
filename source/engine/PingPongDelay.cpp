#include "PingPongDelay.h"

namespace nimbra
{

void PingPongDelay::prepare (float rate)
{
    sampleRate = rate;
    lineA.reset (static_cast<int> (4.1f * rate) + 4);
    lineB.reset (static_cast<int> (4.1f * rate) + 4);
    currentDelay = 0.375f * rate;
}

void PingPongDelay::process (float*, float*, int, float, float, float) noexcept {}

void PingPongDelay::clear() noexcept
{
    lineA.clear();
    lineB.clear();
}

} // namespace nimbra
