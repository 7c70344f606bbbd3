// The flock's animation step: grain snapshot in, bird state out.

#include "Flock.h"

#include <algorithm>

namespace zr::nb::ui
{
namespace
{
// Life starts at 1 and counts down by this much each tick.
constexpr float departingFade = 0.016f; // per tick: a departing bird shows for 62 ticks

// Slot-dependent rates, so neighbouring birds do not beat or fly off in step.
float flapStep (size_t slot) noexcept { return 0.9f + 0.2f * static_cast<float> (slot % 5); }
// Slot 3 drifts 0.36 pixels sideways each tick and rises 0.21.
float departingSpeedX (size_t slot) noexcept { return 0.3f + 0.02f * static_cast<float> (slot % 7); }
float departingSpeedY (size_t slot) noexcept { return -(0.12f + 0.03f * static_cast<float> (slot % 5)); }
} // namespace

void Flock::tick (const Snapshot& snapshot, const FlockGeometry& geometry) noexcept
{
    for (size_t slot = 0; slot < slotCount; ++slot)
    {
        Bird& bird = birds[slot];

        // Each grain field is read once per tick from the snapshot's atomics.
        if (snapshot[slot].active.load() != 0)
        {
            follow (bird, snapshot[slot], slot, geometry);
        }
        else
        {
            // A departing bird is launched only if there was a trail point to start from, because
            // depart() reads the last one.
            if (bird.active && bird.trailCount > 0)
                depart (bird, slot);

            // The trail is cleared so the next grain in this slot starts a new one.
            bird.active = false;
            bird.trailCount = 0;
        }
    }

    // Runs after the launches, so a bird launched this tick already moves once.
    flyDepartingBirds();
}

void Flock::follow (Bird& bird, const nimbra::GrainSnapshot& grain, size_t slot, const FlockGeometry& geometry) noexcept
{
    const float progress = grain.progress.load();

    // Progress only falls when the voice started a new grain since the last look.
    if (! bird.active || bird.progress > progress)
        bird.trailCount = 0;

    bird.active = true;
    bird.reversed = grain.reversed.load() != 0;
    bird.position = grain.position.load();
    bird.pitch = grain.pitch.load();
    bird.level = grain.level.load();
    bird.pan = grain.pan.load();
    bird.progress = progress;
    bird.flap += flapStep (slot);

    const Point here { geometry.xAt (bird.position), geometry.yAt (bird.pitch, bird.pan) };

    // The trail fills up to 10 points; after that, each new point shifts out the oldest one.
    if (bird.trailCount < trailLength)
    {
        bird.trail[static_cast<size_t> (bird.trailCount++)] = here;
    }
    else
    {
        std::copy (bird.trail.begin() + 1, bird.trail.end(), bird.trail.begin());
        bird.trail.back() = here;
    }
}

void Flock::depart (const Bird& bird, size_t slot) noexcept
{
    // The ring has 384 entries; when it wraps, the next launch replaces an entry even if that bird
    // is still flying.
    DepartingBird& leaving = departing[nextDeparting];
    nextDeparting = (nextDeparting + 1) % departingCount;

    const Point& last = bird.trail[static_cast<size_t> (bird.trailCount - 1)];
    const float vx = departingSpeedX (slot);
    // The bird leaves from its last trail point, rising and heading left when reversed and right
    // otherwise, at full life.
    leaving = { last.x, last.y, bird.reversed ? -vx : vx, departingSpeedY (slot), 1.0f, bird.flap, bird.reversed };
}

void Flock::flyDepartingBirds() noexcept
{
    for (auto& leaving : departing)
    {
        // Idle entries keep their values and are not moved.
        if (leaving.life <= 0.0f)
            continue;

        leaving.life -= departingFade;
        leaving.x += leaving.vx;
        leaving.y += leaving.vy;
        leaving.flap += 1.0f;
    }
}

} // namespace zr::nb::ui
