// Snapping a random interval to the Pitch Scale.

#include "GrainEngine.h"

#include <gtest/gtest.h>

#include <ostream>

using nimbra::GrainEngine;

namespace
{
// The codes follow the order settings.quant takes: 0 is Free and 7 is whole tone.
enum Scale { freeScale, semitones, octaves, fifths, major, minor, pentatonic, wholeTone };

struct SnapCase
{
    int scale;
    float interval;
    float snapped;
};

// This lets GoogleTest print a failing parameter as a readable scale, interval and result.
void PrintTo (const SnapCase& c, std::ostream* os)
{
    *os << "scale " << c.scale << ", " << c.interval << " -> " << c.snapped;
}

class PitchScale : public ::testing::TestWithParam<SnapCase>
{
};
} // namespace

// An interval snaps to the nearest note of the scale, and a tie goes to the lower note. The result
// is limited to the scale's notes within -36 to 47 semitones. Scale codes outside 1 to 7 return
// the interval unchanged.
TEST_P (PitchScale, SnapsToTheNearestNoteAndTheLowerOfTwo)
{
    GrainEngine engine;
    engine.settings.quant = GetParam().scale;
    EXPECT_EQ (engine.quantisePitch (GetParam().interval), GetParam().snapped);
}

INSTANTIATE_TEST_SUITE_P (Cases, PitchScale, ::testing::Values (
    SnapCase { octaves, 6.0f, 0.0f },        // 0 and 12 equally near: the lower wins
    SnapCase { octaves, -24.0f, -24.0f },
    SnapCase { octaves, 40.0f, 36.0f },
    SnapCase { semitones, -2.5f, -3.0f },
    SnapCase { semitones, 2.4f, 2.0f },
    SnapCase { semitones, 47.3f, 47.0f },     // the highest note
    SnapCase { semitones, -40.0f, -36.0f },   // the lowest note
    SnapCase { fifths, 21.5f, 19.0f },
    SnapCase { fifths, 23.0f, 24.0f },
    SnapCase { fifths, 31.0f, 36.0f },        // no fifth above 24
    SnapCase { fifths, 44.0f, 36.0f },
    SnapCase { fifths, -5.0f, -5.0f },        // -12 + 7
    SnapCase { major, 5.4f, 4.0f },
    SnapCase { major, -1.0f, 0.0f },
    SnapCase { minor, 2.0f, 3.0f },
    SnapCase { minor, 5.0f, 3.0f },           // 3 and 7 equally near
    SnapCase { pentatonic, 5.5f, 4.0f },
    SnapCase { pentatonic, 8.0f, 7.0f },
    SnapCase { pentatonic, 10.6f, 12.0f },
    SnapCase { wholeTone, 5.0f, 4.0f },
    SnapCase { wholeTone, -1.2f, -2.0f },
    SnapCase { freeScale, 3.7f, 3.7f },       // Free: unchanged
    SnapCase { 9, 3.7f, 3.7f },               // out of range: Free
    SnapCase { -1, -8.25f, -8.25f }));
