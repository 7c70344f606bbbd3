// What a new grain gets: length, pitch, direction, start, envelope, pan, level, and the order of draws.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>

using namespace nimbra;
using namespace nimbra::test;

namespace
{
// Maps a generator state to [0, 1): the top 24 bits are divided by 2^24, so the largest state
// gives 16777215 / 16777216, never 1.
float unitFrom (std::uint32_t state)
{
    return static_cast<float> (state >> 8) / 16777216.0f;
}

// Maps a generator state to [-1, 1) by reading it as signed 32-bit and dividing by 2^31; for
// example 0x80000000 gives -1 and 0 gives 0.
float signedFrom (std::uint32_t state)
{
    return static_cast<float> (static_cast<std::int32_t> (state)) / 2147483648.0f;
}

class Spawn : public ::testing::Test
{
protected:
    // Each test starts from a freshly prepared engine with plain grain settings, so earlier tests'
    // draws and grains do not carry over.
    void SetUp() override
    {
        makeGrainsPlain (engine.settings);
        engine.prepare (testRate, testBlock);
    }

    /** A recording long enough that no start bound but the asked-for one matters. */
    void pretendRecorded (std::int64_t samples, int head = 1000)
    {
        // Only the counters that bound the start are faked. The ring's contents stay untouched,
        // because these tests check positions and never sound.
        engine.samplesWritten = samples;
        engine.writeIndex = head;
    }

    GrainEngine engine;
};
} // namespace

TEST_F (Spawn, LengthFollowsSizeWithinItsBounds)
{
    struct Case
    {
        float size, sizeRand;
        double rate;
        int shortest, longest;
    };
    const Case cases[] = {
        { 100.0f, 0.0f, 48000.0, 4800, 4800 },
        { 1.0f, 0.0f, 48000.0, 240, 240 },       // at least 5 ms
        { 5000.0f, 0.0f, 48000.0, 96000, 96000 }, // at most 2 s
        { 100.0f, 1.0f, 48000.0, 2400, 9600 },   // up to an octave either way
        { 5.0f, 0.0f, 1000.0, 16, 16 },          // never below 16 samples
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.size << " ms, random " << c.sizeRand << " at " << c.rate);
        // The rate changes between cases, so each case prepares again; a length in samples is
        // milliseconds × rate / 1000, for example 100 ms at 48000 gives 4800.
        engine.prepare (c.rate, testBlock);
        engine.settings.size = c.size;
        engine.settings.sizeRand = c.sizeRand;
        int shortest = INT32_MAX, longest = 0;
        for (int i = 0; i < 200; ++i)
        {
            Grain* g = spawnOne (engine);
            ASSERT_NE (g, nullptr);
            shortest = std::min (shortest, g->length);
            longest = std::max (longest, g->length);
            // Freeing the slot keeps the pool from filling over 200 spawns, so spawnOne never
            // returns null for want of a slot.
            g->active = 0;
        }
        EXPECT_GE (shortest, c.shortest);
        EXPECT_LE (longest, c.longest);
        // With a random octave either way around 4800 samples, half an octave is about 3394 and
        // 6788, so 200 draws are expected to pass both 3400 and 6800.
        if (c.sizeRand > 0.0f)
            EXPECT_TRUE (shortest < 3400 && longest > 6800) << shortest << ".." << longest;
    }
}

TEST_F (Spawn, PitchAddsFineNotesAndOctavesThenClamps)
{
    struct Case
    {
        const char* name;
        float pitch, fine;
        int midiMode, note;
        int quant;
        float shimmer, sub;
        float expected;
    };
    const Case cases[] = {
        { "Pitch 24, note 84 and Shimmer clamp to 48", 24.0f, 0.0f, 1, 84, 0, 1.0f, 0.0f, 48.0f },
        { "Pitch -24, note 36 and Sub clamp to -48", -24.0f, 0.0f, 1, 36, 0, 0.0f, 1.0f, -48.0f },
        { "a scale rounds 0.0004 to 0", 0.0004f, 0.0f, 0, 0, 3, 0.0f, 0.0f, 0.0f },
        { "a scale rounds -0.0006 to -0.001", -0.0006f, 0.0f, 0, 0, 1, 0.0f, 0.0f, -0.001f },
        { "Free keeps 0.0004", 0.0004f, 0.0f, 0, 0, 0, 0.0f, 0.0f, 0.0004f },
        { "Fine adds cents", 7.0f, 50.0f, 0, 0, 0, 0.0f, 0.0f, 7.5f },
        { "middle C plays untransposed", 3.0f, 0.0f, 1, 60, 0, 0.0f, 0.0f, 3.0f },
        { "Gate mode transposes too", 0.0f, 0.0f, 2, 72, 0, 0.0f, 0.0f, 12.0f },
        { "MIDI Off ignores held notes", 0.0f, 0.0f, 0, 72, 0, 0.0f, 0.0f, 0.0f },
        { "Shimmer and Sub together cancel", 5.0f, 0.0f, 0, 0, 0, 1.0f, 1.0f, 5.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& s = engine.settings;
        s.pitch = c.pitch;
        s.fine = c.fine;
        s.midiMode = c.midiMode;
        s.quant = c.quant;
        s.shimmer = c.shimmer;
        s.sub = c.sub;
        // The note always goes in slot 0; a note of 0 leaves the count at 0, so those cases have
        // no held notes at all.
        engine.heldNotes[0] = { c.note, 1.0f };
        engine.heldCount = c.note > 0 ? 1 : 0;

        Grain* g = spawnOne (engine);
        ASSERT_NE (g, nullptr);
        EXPECT_FLOAT_EQ (g->uiPitch, c.expected);
        // Exact equality: the increment must be exp2 of the final, clamped pitch in double, so the
        // clamped cases give 4 or 1/4.
        EXPECT_EQ (g->increment, std::exp2 (static_cast<double> (g->uiPitch) / 12.0));
        g->active = 0;
    }
}

TEST_F (Spawn, HeldNotesAreChosenAtRandomAndScaleTheLevel)
{
    engine.settings.midiMode = 1;
    engine.heldNotes[0] = { 48, 0.0f };
    engine.heldNotes[1] = { 72, 1.0f };
    engine.heldCount = 2;
    // Size 120 ms at 16 grains per second: about two grains overlap.
    const float overlap = std::sqrt (120.0f * 16.0f * 0.001f);

    int low = 0, high = 0;
    for (int i = 0; i < 200; ++i)
    {
        Grain* g = spawnOne (engine);
        ASSERT_NE (g, nullptr);
        // Note 48 is an octave under the untransposed note 60 and note 72 is an octave over, so
        // the sign alone tells which note was picked.
        const bool isLow = g->uiPitch < 0.0f;
        EXPECT_EQ (g->uiPitch, isLow ? -12.0f : 12.0f);
        const float velocityLevel = isLow ? 0.35f : 1.0f;
        EXPECT_GE (g->level, velocityLevel / overlap * 0.9f * 0.9999f);
        EXPECT_LE (g->level, velocityLevel / overlap * 1.1f * 1.0001f);
        (isLow ? low : high) += 1;
        g->active = 0;
    }
    // With 200 spawns and an even pick, each note should come near 100 times; more than 60 each
    // catches a pick that favours one note.
    EXPECT_GT (low, 60);
    EXPECT_GT (high, 60);
}

TEST_F (Spawn, PitchRandomIsSnappedButTheBasePitchIsNot)
{
    engine.settings.pitch = 0.5f;
    engine.settings.pitchRand = 12.0f;
    engine.settings.quant = 2; // Octaves
    int seen[3] = {};
    for (int i = 0; i < 300; ++i)
    {
        Grain* g = spawnOne (engine);
        ASSERT_NE (g, nullptr);
        // Only the random part is snapped to octaves, so the offset from the unsnapped base 0.5
        // must be exactly -12, 0 or 12.
        const float interval = g->uiPitch - 0.5f;
        ASSERT_TRUE (interval == -12.0f || interval == 0.0f || interval == 12.0f) << g->uiPitch;
        // Maps the offsets -12, 0 and 12 to the indices 0, 1 and 2.
        seen[static_cast<int> (interval / 12.0f) + 1] += 1;
        g->active = 0;
    }
    EXPECT_TRUE (seen[0] > 0 && seen[1] > 0 && seen[2] > 0);
}

TEST_F (Spawn, StartPositionStaysWithinRecordedAudio)
{
    struct Case
    {
        const char* name;
        float pitch, sizeMs;
        bool reversed, frozen;
        std::int64_t recorded;
        float position;
        double scanOffset;
        // Position and Scan are in seconds, so the asked-for distance is (position - scanOffset) ×
        // rate, for example 0.3 s at 48000 gives 14400.
        double nearest, farthest; // expected distance behind the head, samples
    };
    // The bounds keep 4 samples in hand. A forward 2x grain of 4800 samples reads 9600 while the
    // head moves 4800, so it needs 4804 behind; position 0 reflects to 2 × 4804 = 9608, and 2400
    // reflects to 7208. Frozen, the head stays put, so it needs 9604 and 0 reflects to 19208.
    // Reversed, 20000 recorded less 9604 caps 14400 at 10396. Frozen positions wrap: 60000 mod
    // 48000 = 12000. Scan 0.4 against 0.3 asks for -4800, which reflects about 4 to 4808.
    const Case cases[] = {
        { "reversed 2x 100 ms, nothing recorded", 12.0f, 100.0f, true, false, 0, 0.3f, 0.0, 4.0, 5.0 },
        { "reversed 2x 100 ms, 100 recorded", 12.0f, 100.0f, true, false, 100, 0.0f, 0.0, 4.0, 5.0 },
        { "reversed 2x 100 ms, 9608 recorded", 12.0f, 100.0f, true, false, 9608, 0.3f, 0.0, 4.0, 5.0 },
        { "reversed 2x 100 ms needs 9604 behind its start", 12.0f, 100.0f, true, false, 20000, 0.3f, 0.0, 10396.0, 10396.0 },
        { "reversed within the bounds", 12.0f, 100.0f, true, false, 20000, 0.1f, 0.0, 4800.0, 4800.0 },
        { "forward 2x is reflected off its lower bound", 12.0f, 100.0f, false, false, 100000, 0.0f, 0.0, 9608.0, 9608.0 },
        { "forward 2x reflected from inside", 12.0f, 100.0f, false, false, 100000, 0.05f, 0.0, 7208.0, 7208.0 },
        { "forward 2x frozen must not pass the still head", 12.0f, 100.0f, false, true, 100000, 0.0f, 0.0, 19208.0, 19208.0 },
        { "forward at pitch 0", 0.0f, 100.0f, false, false, 100000, 0.3f, 0.0, 14400.0, 14400.0 },
        { "no further back than Buffer", 0.0f, 100.0f, false, false, 500000, 16.0f, 0.0, 383996.0, 383996.0 },
        { "no further back than recorded", 0.0f, 100.0f, false, false, 1000, 0.3f, 0.0, 996.0, 996.0 },
        { "Scan moves the start towards the head", 0.0f, 100.0f, false, false, 100000, 0.3f, 0.1, 9600.0, 9600.0 },
        { "Scan past the head reflects", 0.0f, 100.0f, false, false, 100000, 0.3f, 0.4, 4808.0, 4808.0 },
        { "frozen, Position wraps around the recording", 0.0f, 100.0f, false, true, 48000, 1.25f, 0.0, 12000.0, 12000.0 },
        { "frozen, a negative Position wraps too", 0.0f, 100.0f, false, true, 48000, -0.25f, 0.0, 36000.0, 36000.0 },
        { "recording, Position sticks at the end", 0.0f, 100.0f, false, false, 48000, 1.25f, 0.0, 47996.0, 47996.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& s = engine.settings;
        s.pitch = c.pitch;
        s.size = c.sizeMs;
        s.reverse = c.reversed ? 1.0f : 0.0f;
        s.position = c.position;
        engine.scanOffset = c.scanOffset;
        pretendRecorded (c.recorded);

        Grain* g = spawnOne (engine, c.frozen);
        ASSERT_NE (g, nullptr);
        EXPECT_EQ (g->reversed != 0, c.reversed);
        // Whatever the bounds do, the read position must be a valid index into the ring.
        EXPECT_TRUE (g->readPos >= 0.0 && g->readPos < engine.ringSize);
        const double behind = distanceBehindHead (engine, *g);
        // Distances are compared with 0.01 samples of slack for rounding in the position
        // arithmetic.
        EXPECT_GE (behind, c.nearest - 0.01);
        EXPECT_LE (behind, c.farthest + 0.01);
        g->active = 0;
    }
}

TEST_F (Spawn, StartJustPastIndexZeroWrapsOntoTheRing)
{
    // A start a hair more than writeIndex behind gives a tiny negative position; adding the
    // ring length rounds it to exactly the length, which must not become the read index.
    engine.settings.reverse = 1.0f;
    pretendRecorded (100000, 1000);
    // The double is set from the float 0.3f, so the loop below works with the same value that the
    // engine reads from its settings.
    const double position = 0.3f;
    double scan = position - 1000.0 / testRate;
    // The loop lowers Scan one representable step at a time until the asked-for distance is just
    // over 1000 samples, which is the head's index, so the start falls a hair before index 0.
    while ((position + 0.0 - scan) * testRate <= 1000.0)
        scan = std::nextafter (scan, -1.0);
    engine.scanOffset = scan;

    Grain* g = spawnOne (engine);
    ASSERT_NE (g, nullptr);
    EXPECT_GE (g->readPos, 0.0);
    EXPECT_LT (g->readPos, engine.ringSize);
}

TEST_F (Spawn, EnvelopeFollowsShapeAndSkew)
{
    struct Case
    {
        float skew, shape, sizeMs;
        float peak, fadeShare;
    };
    // The peak is expected at 0.5 + 0.45 × skew within 0.05..0.95, so 0.5 gives 0.725 and 3 gives
    // 0.95. The fade share follows Shape up to 1, but never under 2 ms of the length: 96 of 4800
    // samples is 0.02, and 96 of 240 samples is 0.4.
    const Case cases[] = {
        { 0.0f, 0.6f, 100.0f, 0.5f, 0.6f },
        { 1.0f, 0.6f, 100.0f, 0.95f, 0.6f },
        { -1.0f, 0.6f, 100.0f, 0.05f, 0.6f },
        { 0.5f, 1.0f, 100.0f, 0.725f, 1.0f },
        { 0.0f, 0.0f, 100.0f, 0.5f, 0.02f }, // fades never shorter than 2 ms of the length
        { 0.0f, 0.0f, 5.0f, 0.5f, 0.4f },
        { 3.0f, 2.0f, 100.0f, 0.95f, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "skew " << c.skew << ", shape " << c.shape << ", " << c.sizeMs << " ms");
        engine.settings.skew = c.skew;
        engine.settings.shape = c.shape;
        engine.settings.size = c.sizeMs;
        Grain* g = spawnOne (engine);
        ASSERT_NE (g, nullptr);
        EXPECT_FLOAT_EQ (g->envPeak, c.peak);
        EXPECT_FLOAT_EQ (g->fadeShare, c.fadeShare);
        g->active = 0;
    }
}

TEST_F (Spawn, PanIsEqualPowerWithinTheSpread)
{
    engine.settings.width = 0.25f;
    Grain* centred = spawnOne (engine);
    ASSERT_NE (centred, nullptr);
    // At the centre both gains are 1, so equal power here means the squares of the gains add to 2,
    // not 1.
    EXPECT_EQ (centred->uiPan, 0.0f);
    EXPECT_FLOAT_EQ (centred->gainL, 1.0f);
    EXPECT_FLOAT_EQ (centred->gainR, 1.0f);
    EXPECT_EQ (centred->width, 0.25f);
    centred->active = 0;

    engine.settings.pan = 1.0f;
    float leftmost = 0.0f, rightmost = 0.0f;
    for (int i = 0; i < 300; ++i)
    {
        Grain* g = spawnOne (engine);
        ASSERT_NE (g, nullptr);
        // With a spread of 1 the pan is expected to be the raw draw in [-1, 1); the loop then
        // checks equal power and that the louder side follows the sign.
        ASSERT_TRUE (g->uiPan >= -1.0f && g->uiPan < 1.0f);
        EXPECT_NEAR (g->gainL * g->gainL + g->gainR * g->gainR, 2.0f, 1e-5f);
        EXPECT_EQ (g->gainL >= g->gainR, g->uiPan <= 0.0f);
        leftmost = std::min (leftmost, g->uiPan);
        rightmost = std::max (rightmost, g->uiPan);
        g->active = 0;
    }
    EXPECT_TRUE (leftmost < -0.9f && rightmost > 0.9f);
}

TEST_F (Spawn, DrawsHappenInTheirFixedOrder)
{
    auto& s = engine.settings;
    s.sizeRand = 1.0f;
    s.shimmer = 0.3f;
    s.sub = 0.7f;
    s.reverse = 0.5f;
    s.position = 1.0f;
    s.spray = 0.3f;
    s.pan = 1.0f;
    pretendRecorded (200000);

    for (int i = 0; i < 50; ++i)
    {
        // draw[0] is the state before spawning, and draw[1] to draw[7] are the seven states the
        // engine should step through, in the order listed below.
        std::uint32_t draw[8];
        draw[0] = engine.rngState;
        for (int d = 1; d < 8; ++d)
            draw[d] = xorshift (draw[d - 1]);
        // length, shimmer, sub, reverse, spray, pan, level
        const float lengthDraw = signedFrom (draw[1]);
        const bool shimmer = unitFrom (draw[2]) < 0.3f, sub = unitFrom (draw[3]) < 0.7f;
        const bool reversed = unitFrom (draw[4]) < 0.5f;
        const float spray = signedFrom (draw[5]), pan = signedFrom (draw[6]), levelDraw = unitFrom (draw[7]);

        Grain* g = spawnOne (engine);
        ASSERT_NE (g, nullptr);
        // After spawning, the engine's state must be exactly the seventh step, which shows that
        // nothing else drew in between.
        EXPECT_EQ (engine.rngState, draw[7]);

        // With Size Random at 1 the length is 120 ms × 2^d for a signed draw d, so d = -1 gives 60
        // ms; the length is then truncated to whole samples.
        const float sizeMs = 120.0f * std::exp2 (lengthDraw);
        EXPECT_EQ (g->length, static_cast<int> (sizeMs * 0.001 * testRate));
        EXPECT_EQ (g->uiPitch, (shimmer ? 12.0f : 0.0f) - (sub ? 12.0f : 0.0f));
        EXPECT_EQ (g->reversed != 0, reversed);
        // Spray 0.3 moves the start up to 0.3 s either side of the 1 s Position, for example spray
        // -1 gives 0.7 s, or 33600 samples at 48000.
        EXPECT_NEAR (distanceBehindHead (engine, *g), (1.0 + static_cast<double> (spray) * static_cast<double> (0.3f)) * testRate,
                     1e-6); // in double throughout
        EXPECT_EQ (g->uiPan, pan);
        // At 16 grains per second the overlap is size × 16 / 1000, floored at 1, so short grains
        // are not boosted above a level of 1.
        const float overlap = std::max (sizeMs * 16.0f * 0.001f, 1.0f);
        EXPECT_FLOAT_EQ (g->level, 1.0f / std::sqrt (overlap) * (0.9f + 0.2f * levelDraw));
        g->active = 0;
    }
}

TEST_F (Spawn, OptionalDrawsOnlyWhenTheirFeatureIsOn)
{
    struct Case
    {
        const char* name;
        int midiMode, notes;
        float pitchRand;
        int draws;
    };
    // Seven draws are always made. Picking a held note adds one only when MIDI is on and notes are
    // held, and Pitch Random adds one more.
    const Case cases[] = {
        { "plain", 0, 0, 0.0f, 7 },
        { "Pitch mode without notes", 1, 0, 0.0f, 7 },
        { "MIDI Off with notes", 0, 2, 0.0f, 7 },
        { "Pitch mode with notes", 1, 2, 0.0f, 8 },
        { "Pitch Random", 0, 0, 3.0f, 8 },
        { "both", 2, 3, 3.0f, 9 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        engine.settings.midiMode = c.midiMode;
        engine.settings.pitchRand = c.pitchRand;
        engine.heldCount = c.notes;
        const std::uint32_t before = engine.rngState;
        Grain* g = spawnOne (engine);
        ASSERT_NE (g, nullptr);
        EXPECT_EQ (countDraws (before, engine.rngState), c.draws);
        g->active = 0;
    }
}

TEST_F (Spawn, ExtremeSettingsStillGiveAPlayableGrain)
{
    const float extremes[] = { FLT_MAX, -FLT_MAX, std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };
    pretendRecorded (100000);
    for (const float x : extremes)
    {
        SCOPED_TRACE (x);
        // Every modulated and raw control that feeds the spawn is set to the same extreme,
        // including NaN and the infinities.
        ModulatedSettings m = unmodulated (engine);
        m.position = m.spray = m.size = m.density = m.pitch = m.pan = x;
        engine.settings.fine = engine.settings.sizeRand = engine.settings.pitchRand = x;
        engine.settings.shape = engine.settings.skew = engine.settings.width = x;
        engine.scanOffset = 0.0;

        // The slot is taken before the call, because spawnGrain itself returns nothing to check.
        Grain* slot = firstFreeSlot (engine);
        // Frozen for the positive extremes only; NaN compares false and so spawns as recording.
        // The last argument is an 8 s limit.
        engine.spawnGrain (m, x > 0.0f, 8.0 * testRate);
        ASSERT_TRUE (slot->active);
        EXPECT_TRUE (slot->readPos >= 0.0 && slot->readPos < engine.ringSize);
        // The length must stay between the 16-sample floor and the 2 s cap of 96000 samples.
        EXPECT_TRUE (slot->length >= 16 && slot->length <= 96000);
        EXPECT_TRUE (std::abs (slot->uiPitch) <= 48.0f);
        EXPECT_TRUE (std::isfinite (slot->level) && std::isfinite (slot->gainL) && std::isfinite (slot->gainR));
        EXPECT_TRUE (slot->envPeak >= 0.05f && slot->envPeak <= 0.95f);
        EXPECT_TRUE (slot->fadeShare > 0.0f && slot->fadeShare <= 1.0f);
        EXPECT_TRUE (slot->width >= 0.0f && slot->width <= 2.0f);
        slot->active = 0;
    }
}
