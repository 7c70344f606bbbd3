#pragma once

#include <algorithm>
#include <cmath>

namespace zr::nb::ui
{
/** Where the flock view puts things at one view size, in view pixels.

    Time runs from right to left: the record head lies at `right`, audio one buffer length old at
    x = 16, with the square root giving the recent past more room. Height shows pitch (±24
    semitones reach 28 pixels from the top and as far below the centre line) and, a little, pan.
*/
struct FlockGeometry
{
    static constexpr float margin = 16.0f;
    static constexpr float top = 22.0f;          // upper end of the band and the record line
    static constexpr float pitchTop = 28.0f;     // height of +24 semitones
    static constexpr float panSwing = 28.0f;     // pixels a bird moves at full pan
    static constexpr float pitchLimit = 30.0f;   // semitones either way that still change the height

    float width = 0.0f, height = 0.0f;
    float right = 0.0f;  // x of the record head
    float span = 0.0f;   // from x = 16 to the record head
    float centre = 0.0f; // y of pitch 0 at pan 0
    float ground = 0.0f; // y of the ground line

    static FlockGeometry forSize (float w, float h) noexcept
    {
        return { w, h, w - margin, w - 2.0f * margin, (h - 106.0f) * 0.5f + top, h - 44.0f };
    }

    /** x of a point `share` buffer lengths behind the record head. */
    float xAt (float share) const noexcept
    {
        return right - std::sqrt (std::clamp (share, 0.0f, 1.0f)) * span;
    }

    float yAt (float pitch, float pan) const noexcept
    {
        return centre - (centre - pitchTop) * std::clamp (pitch, -pitchLimit, pitchLimit) / 24.0f + pan * panSwing;
    }
};

} // namespace zr::nb::ui
