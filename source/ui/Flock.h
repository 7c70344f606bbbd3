#pragma once

#include "FlockGeometry.h"
#include "GrainEngine.h"

#include <array>
#include <cstddef>

namespace zr::nb::ui
{
/** The birds of the flock view: one slot per grain voice, each with a short trail, and a ring of
    birds flying off after their grain ended.

    `tick` turns one look at the engine's grain snapshot into bird state; it works in place on
    fixed arrays and allocates nothing, as it runs 40 times a second. Plain data: copying a flock
    copies every bird.
*/
class Flock
{
public:
    static constexpr size_t slotCount = nimbra::GrainEngine::maxGrains;
    static constexpr size_t departingCount = 384;
    static constexpr int trailLength = 10;

    struct Point
    {
        float x = 0.0f, y = 0.0f;
    };

    /** One grain voice as last seen active; the grain fields keep their values while idle. */
    struct Bird
    {
        bool active = false;
        bool reversed = false;
        float position = 0.0f; // behind the record head, in buffer lengths
        float pitch = 0.0f;    // semitones
        float level = 0.0f;    // envelope times grain level
        float pan = 0.0f;
        float progress = 0.0f; // share of the grain already played
        float flap = 0.0f;     // wing phase in radians, carried on from grain to grain
        std::array<Point, trailLength> trail {}; // oldest first
        int trailCount = 0;
    };

    /** A bird whose grain ended; idle while `life` is 0 or less. */
    struct DepartingBird
    {
        float x = 0.0f, y = 0.0f;
        float vx = 0.0f, vy = 0.0f; // pixels per tick
        float life = 0.0f;
        float flap = 0.0f;
        bool reversed = false;
    };

    using Snapshot = std::array<nimbra::GrainSnapshot, slotCount>;

    /** One animation step: follows every slot of the snapshot, launches a departing bird for each
        grain that ended, and moves the departing birds on. */
    void tick (const Snapshot& snapshot, const FlockGeometry& geometry) noexcept;

    const std::array<Bird, slotCount>& getBirds() const noexcept { return birds; }
    const std::array<DepartingBird, departingCount>& getDepartingBirds() const noexcept { return departing; }

private:
    void follow (Bird& bird, const nimbra::GrainSnapshot& grain, size_t slot, const FlockGeometry& geometry) noexcept;
    void depart (const Bird& bird, size_t slot) noexcept;
    void flyDepartingBirds() noexcept;

    std::array<Bird, slotCount> birds {};
    std::array<DepartingBird, departingCount> departing {};
    size_t nextDeparting = 0; // ring entry written next; a flying one is overwritten
};

} // namespace zr::nb::ui
