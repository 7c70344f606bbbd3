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

    const float length = static_cast<float> (n);
    float p = static_cast<float> (writeIndex) - (std::isfinite (delay) ? delay : 0.0f);
    if (p < 0.0f)
    {
        p += length;
        // Only a delay longer than the line gets here; fmod instead of a loop, so it cannot spin.
        if (p < 0.0f)
        {
            p = std::fmod (p, length);
            if (p < 0.0f)
                p += length;
        }
    }

    int i = static_cast<int> (p);
    if (i >= n)
    {
        i -= n;
        p -= length;
    }
    i = std::clamp (i, 0, n - 1);

    const float f = std::max (p - static_cast<float> (i), 0.0f);
    const float a = buf[static_cast<size_t> (i)];
    const float b = buf[static_cast<size_t> (i + 1 < n ? i + 1 : 0)];
    return a + (b - a) * f;
}

} // namespace nimbra
