/*
 * Snaps a pitch interval in semitones to the nearest note of one of seven scales, searching each
 * scale's notes at octave offsets from -36 to +36. GrainEngine::quantisePitch hands its quant
 * setting and the interval straight to snapToScale.
 */
#include "PitchScales.h"

#include "GrainEngine.h"

#include <array>
#include <cmath>

namespace nimbra
{

namespace
{
// One row of the scale table: only the first `count` intervals are the scale's notes, in semitones
// above an octave, and the rest are unused zeros.
struct Scale
{
    std::array<int, 12> intervals;
    int count;
};

// Indexed by the Pitch Scale setting; row 0 is never searched, because snapToScale returns first.
constexpr std::array<Scale, 8> scales { {
    { {}, 0 },                                             // Free
    { { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }, 12 },      // Semitones
    { { 0 }, 1 },                                          // Octaves
    { { 0, 7 }, 2 },                                       // Fifths
    { { 0, 4, 7 }, 3 },                                    // Major
    { { 0, 3, 7 }, 3 },                                    // Minor
    { { 0, 2, 4, 7, 9 }, 5 },                              // Pentatonic
    { { 0, 2, 4, 6, 8, 10 }, 6 },                          // Whole tone
} };

// The table row of Fifths, used for the skip below.
constexpr int fifths = 3;
// Ascending, like each row's intervals, so candidates are tried from low to high.
constexpr int octaveOffsets[] = { -36, -24, -12, 0, 12, 24, 36 };
} // namespace

float snapToScale (int scale, float interval) noexcept
{
    if (scale < 1 || scale > 7)
        return interval;

    const Scale& set = scales[static_cast<size_t> (scale)];
    float best = 1.0e9f;
    float result = 0.0f;
    for (const int octave : octaveOffsets)
    {
        for (int c = 0; c < set.count; ++c)
        {
            const int note = set.intervals[static_cast<size_t> (c)];
            // Fifths tops out at 36: no 31 or 43.
            if (scale == fifths && note == 7 && octave >= 24)
                continue;

            const auto candidate = static_cast<float> (octave + note);
            const float distance = std::abs (candidate - interval);
            // Only a strictly nearer candidate replaces the best. With Fifths at 3.5, both 0 and 7
            // are 3.5 away, so 0 is kept.
            if (distance < best)
            {
                best = distance;
                result = candidate;
            }
        }
    }
    return result;
}

float GrainEngine::quantisePitch (float x) const noexcept
{
    return snapToScale (settings.quant, x);
}

} // namespace nimbra
