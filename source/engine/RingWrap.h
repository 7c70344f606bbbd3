#pragma once

#include <cmath>
#include <type_traits>

namespace nimbra
{

/** Brings an index or a position back into a ring of `size` samples, [0, size).

    Indices step by less than one ring length, so one add or subtract does. Positions may have
    been thrown anywhere (a distance longer than the ring, a bad setting); far ones are folded
    first, and one that rounds onto the ring's end, or is not a number, lands on 0.
*/
template <typename T>
constexpr T wrapIntoRing (T x, T size) noexcept
{
    if constexpr (std::is_integral_v<T>)
    {
        return x < 0 ? x + size : (x >= size ? x - size : x);
    }
    else
    {
        if (! (x >= -size && x < size + size))
            x = std::fmod (x, size);
        if (x >= size)
            x -= size;
        else if (x < T (0))
            x += size;
        return x >= T (0) && x < size ? x : T (0);
    }
}

} // namespace nimbra
