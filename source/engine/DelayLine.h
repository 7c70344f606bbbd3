#pragma once

#include "RingWrap.h"

#include <cstddef>
#include <vector>

namespace nimbra
{

/** A circular buffer written one sample at a time and read at a fractional delay. */
struct DelayLine
{
    std::vector<float> buf;
    int writeIndex = 0;

    /** Allocates `length` zeros and rewinds the write index. */
    void reset (int length);

    /** Zeroes the contents and keeps the write index. */
    void clear() noexcept;

    int size() const noexcept { return static_cast<int> (buf.size()); }

    /** Stores x at the write index and advances it, wrapping at the end. */
    void write (float x) noexcept
    {
        buf[static_cast<std::size_t> (writeIndex)] = x;
        writeIndex = wrapIntoRing (writeIndex + 1, size());
    }

    /** Linear interpolation `delay` samples behind the write index; 0 from an empty line. */
    float readFractional (float delay) const noexcept;
};

} // namespace nimbra
