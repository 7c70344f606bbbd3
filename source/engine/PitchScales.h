#pragma once

namespace nimbra
{

/** Snaps an interval in semitones to the nearest note of a Pitch Scale (1 Semitones .. 7 Whole tone).

    Any other scale index means Free and returns the interval unchanged. Of two equally near
    notes the lower wins.
*/
float snapToScale (int scale, float interval) noexcept;

} // namespace nimbra
