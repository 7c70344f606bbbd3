// The flock's animation step against hand-made grain snapshots.

#include "AllocationCounter.h"
#include "Flock.h"
#include "FlockView.h"
#include "NimbraProcessor.h"

#include <gtest/gtest.h>

using zr::nb::ui::Flock;
using zr::nb::ui::FlockGeometry;

namespace
{
const auto geometry = FlockGeometry::forSize (840.0f, 532.0f);

// The defaults describe a forward grain a quarter of the way back in time at centre pitch and pan.
// Tests override only the fields they vary.
struct Grain
{
    float position = 0.25f, pitch = 0.0f, pan = 0.0f, progress = 0.1f;
    bool reversed = false;
};

// Marks the slot active and copies the grain's fields in. The level is always 0.5, so level never
// varies between cases.
void play (Flock::Snapshot& snapshot, size_t slot, const Grain& grain)
{
    auto& s = snapshot[slot];
    s.active = 1;
    s.reversed = grain.reversed ? 1 : 0;
    s.position = grain.position;
    s.pitch = grain.pitch;
    s.level = 0.5f;
    s.pan = grain.pan;
    s.progress = grain.progress;
}

void playAll (Flock::Snapshot& snapshot)
{
    for (size_t slot = 0; slot < Flock::slotCount; ++slot)
        play (snapshot, slot, {});
}

void stopAll (Flock::Snapshot& snapshot)
{
    for (auto& s : snapshot)
        s.active = 0;
}

// The point a bird for this grain should occupy, worked out independently of the flock, to serve
// as the expected value.
Flock::Point pointOf (const Grain& grain)
{
    return { geometry.xAt (grain.position), geometry.yAt (grain.pitch, grain.pan) };
}

void expectPoint (const Flock::Point& actual, const Flock::Point& expected)
{
    EXPECT_FLOAT_EQ (actual.x, expected.x);
    EXPECT_FLOAT_EQ (actual.y, expected.y);
}

// Only entries with life above zero count, so a faded entry still in the ring is not counted.
int flyingCount (const Flock& flock)
{
    int flying = 0;
    for (const auto& leaving : flock.getDepartingBirds())
        flying += leaving.life > 0.0f ? 1 : 0;
    return flying;
}
} // namespace

TEST (FlockGeometry, MapsTimeRightToLeftAndClampsPitch)
{
    struct Case
    {
        float position, pitch, pan, x, y;
    };
    // At 840 x 532 the record head lies at x = 824, the centre line at y = 235.
    const Case cases[] = {
        { 0.0f, 0.0f, 0.0f, 824.0f, 235.0f },
        { 1.0f, 24.0f, 0.0f, 16.0f, 28.0f },
        { 3.0f, -24.0f, 0.0f, 16.0f, 442.0f },
        { 0.25f, 30.0f, 0.0f, 420.0f, 235.0f - 207.0f * 1.25f },
        { -1.0f, 48.0f, 0.0f, 824.0f, 235.0f - 207.0f * 1.25f },
        { 0.0f, 0.0f, 1.0f, 824.0f, 263.0f },
        { 0.0f, 0.0f, -1.0f, 824.0f, 207.0f },
    };

    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (geometry.xAt (c.position), c.x) << "position " << c.position;
        EXPECT_FLOAT_EQ (geometry.yAt (c.pitch, c.pan), c.y) << "pitch " << c.pitch << ", pan " << c.pan;
    }
}

TEST (Flock, StartsWithNoBirds)
{
    const Flock flock;
    for (const auto& bird : flock.getBirds())
        EXPECT_FALSE (bird.active);
    EXPECT_EQ (flyingCount (flock), 0);
}

TEST (Flock, TrailKeepsTheTenLatestPointsOldestFirst)
{
    Flock flock;
    Flock::Snapshot snapshot {};
    std::vector<Grain> seen;

    for (int tick = 0; tick < 13; ++tick)
    {
        // Position, pitch and progress all rise on every tick. The grain therefore counts as the
        // same one and the trail keeps growing.
        const Grain grain { 0.05f * static_cast<float> (tick), static_cast<float> (tick) - 6.0f, 0.0f, 0.05f * static_cast<float> (tick) };
        play (snapshot, 3, grain);
        flock.tick (snapshot, geometry);
        seen.push_back (grain);

        // The trail grows by one point per tick until it reaches trailLength, then stays full.
        EXPECT_EQ (flock.getBirds()[3].trailCount, std::min (tick + 1, Flock::trailLength));
    }

    const auto& bird = flock.getBirds()[3];
    EXPECT_TRUE (bird.active);
    // After 13 ticks the trail holds grains 3 to 12, oldest at index 0. Each new point drops the
    // oldest one.
    for (size_t j = 0; j < Flock::trailLength; ++j)
        expectPoint (bird.trail[j], pointOf (seen[seen.size() - Flock::trailLength + j]));
}

TEST (Flock, StillSnapshotFillsTheTrailWithOnePointAndKeepsFlapping)
{
    Flock flock;
    Flock::Snapshot snapshot {};
    play (snapshot, 7, {});

    for (int tick = 0; tick < 12; ++tick)
        flock.tick (snapshot, geometry);

    const auto& bird = flock.getBirds()[7];
    // Repeating the same snapshot still adds a point on every tick, so after 12 ticks the trail is
    // full of identical points.
    EXPECT_EQ (bird.trailCount, Flock::trailLength);
    for (const auto& point : bird.trail)
        expectPoint (point, pointOf ({}));
    EXPECT_NEAR (bird.flap, 12 * 1.3f, 1.0e-4f); // slot 7 beats 0.9 + 0.2 * 2 radians per tick
}

TEST (Flock, NewGrainInTheSameSlotRestartsTheTrailWithoutDeparting)
{
    struct Case
    {
        const char* name;
        float secondProgress;
        int trailCount;
    };
    // A rising or equal progress means the same grain, so the trail reaches 3 points. A falling
    // progress means a new grain took the slot, so the trail restarts with one point. In neither
    // case does a bird depart.
    const Case cases[] = {
        { "progress rises: the same grain", 0.6f, 3 },
        { "progress equal: the same grain", 0.5f, 3 },
        { "progress falls: a new grain", 0.2f, 1 },
    };

    for (const auto& c : cases)
    {
        Flock flock;
        Flock::Snapshot snapshot {};
        for (const float progress : { 0.4f, 0.5f })
        {
            play (snapshot, 0, { 0.3f, 0.0f, 0.0f, progress });
            flock.tick (snapshot, geometry);
        }
        play (snapshot, 0, { 0.6f, 5.0f, 0.0f, c.secondProgress });
        flock.tick (snapshot, geometry);

        const auto& bird = flock.getBirds()[0];
        EXPECT_EQ (bird.trailCount, c.trailCount) << c.name;
        // Whichever case applies, the newest trail point is the latest grain's position.
        expectPoint (bird.trail[static_cast<size_t> (bird.trailCount - 1)], pointOf ({ 0.6f, 5.0f }));
        EXPECT_EQ (flyingCount (flock), 0) << c.name;
    }
}

TEST (Flock, EndedGrainDepartsFromItsLastTrailPoint)
{
    struct Case
    {
        size_t slot;
        bool reversed;
        float vx, vy;
    };
    // Slot 0 leaves at (0.3, -0.12). A reversed grain flips the sign of vx. The slot adds steps of
    // 0.02 to vx and 0.03 to vy: 6 and 3 steps for slot 13, 1 and 2 for slot 127.
    const Case cases[] = {
        { 0, false, 0.3f, -0.12f },
        { 13, true, -(0.3f + 0.02f * 6.0f), -(0.12f + 0.03f * 3.0f) },
        { 127, false, 0.3f + 0.02f * 1.0f, -(0.12f + 0.03f * 2.0f) },
    };

    for (const auto& c : cases)
    {
        Flock flock;
        Flock::Snapshot snapshot {};
        const Grain last { 0.4f, 12.0f, -0.5f, 0.3f, c.reversed };
        play (snapshot, c.slot, { 0.2f, 0.0f, 0.0f, 0.1f, c.reversed });
        flock.tick (snapshot, geometry);
        play (snapshot, c.slot, last);
        flock.tick (snapshot, geometry);
        // The flap is read before the grain ends, so the departing bird's flap can be checked as
        // this value plus 1.
        const float flap = flock.getBirds()[c.slot].flap;

        // Only `active` changes when a grain ends; the other fields keep the last picture.
        snapshot[c.slot].active = 0;
        // The position is changed after the end to show that the departure starts from the last
        // trail point, not from the current snapshot.
        snapshot[c.slot].position = 0.9f;
        flock.tick (snapshot, geometry);

        const auto& bird = flock.getBirds()[c.slot];
        EXPECT_FALSE (bird.active);
        EXPECT_EQ (bird.trailCount, 0);

        // The departing bird has already moved once.
        const auto& leaving = flock.getDepartingBirds()[0];
        const auto from = pointOf (last);
        EXPECT_FLOAT_EQ (leaving.vx, c.vx) << "slot " << c.slot;
        EXPECT_FLOAT_EQ (leaving.vy, c.vy) << "slot " << c.slot;
        EXPECT_FLOAT_EQ (leaving.x, from.x + c.vx);
        EXPECT_FLOAT_EQ (leaving.y, from.y + c.vy);
        // Life falls by 0.016 per tick, and the departing tick has already taken one step.
        EXPECT_FLOAT_EQ (leaving.life, 1.0f - 0.016f);
        EXPECT_FLOAT_EQ (leaving.flap, flap + 1.0f);
        EXPECT_EQ (leaving.reversed, c.reversed);
        EXPECT_EQ (flyingCount (flock), 1);
    }
}

TEST (Flock, DepartingBirdFadesAfter62Ticks)
{
    Flock flock;
    Flock::Snapshot snapshot {};
    play (snapshot, 0, {});
    flock.tick (snapshot, geometry);
    stopAll (snapshot);

    // Life after the departing tick is 0.984, and after loop tick 61 it is 1 - 0.016 × 62 = 0.008.
    // The next tick takes it to -0.008, so the bird is gone.
    for (int tick = 0; tick < 62; ++tick)
    {
        flock.tick (snapshot, geometry);
        EXPECT_EQ (flyingCount (flock), 1) << "tick " << tick;
    }
    flock.tick (snapshot, geometry);
    EXPECT_EQ (flyingCount (flock), 0);
}

TEST (Flock, DepartingRingReusesItsOldestEntryAfter384)
{
    Flock flock;
    Flock::Snapshot snapshot {};

    // Three waves of 128 departures fill the ring; a fourth wave of one overwrites entry 0.
    for (int wave = 0; wave < 3; ++wave)
    {
        playAll (snapshot);
        flock.tick (snapshot, geometry);
        stopAll (snapshot);
        flock.tick (snapshot, geometry);
    }
    EXPECT_EQ (flyingCount (flock), 384);
    const float oldestLife = flock.getDepartingBirds()[0].life;

    play (snapshot, 5, { 0.0f, 0.0f, 0.0f, 0.1f, true });
    flock.tick (snapshot, geometry);
    snapshot[5].active = 0;
    flock.tick (snapshot, geometry);

    const auto& reused = flock.getDepartingBirds()[0];
    // By now entry 0 has been ticked 5 times, to 1 - 0.016 × 5 = 0.92, so it is the oldest. The
    // new departure took its place rather than a fresh slot.
    EXPECT_LT (oldestLife, 1.0f - 0.016f * 4.0f);
    EXPECT_FLOAT_EQ (reused.life, 1.0f - 0.016f);
    EXPECT_TRUE (reused.reversed);
    // The grain sat at position 0, so x starts at 824. Being reversed it moves left, and slot 5
    // adds 5 steps to the base speed of 0.3.
    EXPECT_FLOAT_EQ (reused.x, 824.0f - (0.3f + 0.02f * 5.0f));
    // The count stays at 384 because the new departure replaced an entry instead of adding one.
    EXPECT_EQ (flyingCount (flock), 384);
}

TEST (FlockView, TickFollowsTheEngineWithoutAllocating)
{
    NimbraProcessor processor;
    zr::nb::ui::FlockView view (processor);
    view.setSize (840, 532);
    auto& snapshot = processor.engine.snapshot;

    int allocations = 0;
    {
        AllocationCounter counter;
        for (int wave = 0; wave < 4; ++wave)
        {
            // The view reads the processor engine's snapshot directly. Writing to it here drives
            // the view's flock with no audio.
            playAll (snapshot);
            for (int tick = 0; tick < 12; ++tick)
                view.timerCallback();
            stopAll (snapshot);
            view.timerCallback();
        }
        allocations = counter.count();
    }

    EXPECT_EQ (allocations, 0);
    // Four waves launch 512 departures, but the ring holds at most 384, so all 384 are still
    // flying and older ones were overwritten without any allocation.
    EXPECT_EQ (flyingCount (view.getFlock()), 384);
}
