#pragma once

#include "DspBlocks.h"

namespace nimbra
{

/** Length of one step in quarter-note beats for each note-division choice; index 0 is "Off". */
inline constexpr double divisionBeats[11] = {
    0.0,         // Off
    4.0,         // 1 bar
    2.0,         // 1/2
    1.0,         // 1/4
    0.5,         // 1/8
    0.25,        // 1/16
    0.125,       // 1/32
    2.0 / 3.0,   // 1/4 T
    1.0 / 3.0,   // 1/8 T
    1.5,         // 1/4 D
    0.75,        // 1/8 D
};

/** The step length for a division index, clamped to the table; only meaningful for indices of 1 or more. */
constexpr double divisionLength (int index) noexcept
{
    return divisionBeats[clampFinite (index, 0, 10)];
}

} // namespace nimbra
