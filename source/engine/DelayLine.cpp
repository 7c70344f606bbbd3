/*
 * Sizes, clears and reads the ring that write fills; reset always keeps at least one sample, so a
 * length of zero or less gives a one-sample line.
 */
#include "DelayLine.h"

#include <algorithm>
#include <cmath>

namespace nimbra
{

void DelayLine::reset (int length)
{
    buf.assign (static_cast<size_t> (std::max (length, 1)), 0.0f);
    writeIndex = 0;
}

void DelayLine::clear() noexcept
{
    std::fill (buf.begin(), buf.end(), 0.0f);
}

float DelayLine::readFractional (float delay) const noexcept
{
    const int n = size();
    if (n == 0)
        return 0.0f;

    const float p = wrapIntoRing (static_cast<float> (writeIndex) - (std::isfinite (delay) ? delay : 0.0f),
                                  static_cast<float> (n));
    const int i = static_cast<int> (p);
    const float f = std::max (p - static_cast<float> (i), 0.0f);
    const float a = buf[static_cast<size_t> (i)];
    // With n = 8 and p = 7.25, this blends buf[7] with buf[0] by 0.25.
    const float b = buf[static_cast<size_t> (i + 1 < n ? i + 1 : 0)];
    return a + (b - a) * f;
}

} // namespace nimbra
