#pragma once

#include "EngineTypes.h"

#include <array>
#include <cstddef>

namespace nimbra
{

/** The grain voices laid out lane by lane, so that one sample of every voice runs as a few
    straight loops the compiler can vectorise.

    The engine's `Grain` records stay the voices' home. The bank copies them in at the start of a
    sub-block and one at a time as grains spawn, clears a record's `active` flag the moment its
    voice ends (so the scheduler always sees free slots), and writes every voice back at the end
    of the sub-block. The sums come out exactly as if the slots were visited one by one.
*/
class VoiceBank
{
public:
    static constexpr int lanes = 128;
    using Grains = std::array<Grain, lanes>;

    /** Takes a copy of every voice. */
    void load (const Grains& grains) noexcept;

    /** Takes a copy of one voice, e.g. one that has just been spawned. */
    void load (int slot, const Grain& grain) noexcept;

    /** Writes the playing state (position, age, level, active) of every voice back. */
    void store (Grains& grains) const noexcept;

    /** Plays one sample of every active voice from the ring and adds it to sumL and sumR. */
    void render (const float* ringLeft, const float* ringRight, int ringSize, const float* window,
                 Grains& grains, float& sumL, float& sumR) noexcept;

private:
    template <typename T>
    using Lanes = std::array<T, lanes>;

    static constexpr int vectorWidth = 8;

    /** The lanes to visit so that `slot` is included, in whole vectors; 0 for no slot (-1). */
    static std::size_t extentCovering (int slot) noexcept
    {
        return static_cast<std::size_t> ((slot + vectorWidth) / vectorWidth * vectorWidth);
    }

    void locate (int ringSize) noexcept;
    void gather (const float* ringLeft, const float* ringRight) noexcept;
    void shape() noexcept;
    void pan (const float* window) noexcept;
    bool advance (double ringLength) noexcept;
    void releaseEnded (Grains& grains) noexcept;

    // Spawns fill the lowest free slot, so the active voices gather at the front: only the lanes
    // up to the last active one (rounded up to a whole vector) are visited.
    std::size_t extent = 0;

    // Voice state.
    alignas (64) Lanes<double> readPos {};
    alignas (64) Lanes<double> increment {};
    alignas (64) Lanes<int> age {};
    alignas (64) Lanes<int> length {};
    alignas (64) Lanes<int> active {};
    alignas (64) Lanes<float> level {};
    alignas (64) Lanes<float> gainL {};
    alignas (64) Lanes<float> gainR {};
    alignas (64) Lanes<float> width {};
    alignas (64) Lanes<float> envPeak {};
    alignas (64) Lanes<float> fadeShare {};
    alignas (64) Lanes<float> envLevel {};

    // Work space for one sample.
    alignas (64) Lanes<int> index {}, before {}, after {}, afterNext {}, tableIndex {}, shaped {}, ended {};
    alignas (64) Lanes<float> fraction {};
    alignas (64) Lanes<float> leftA {}, leftB {}, leftC {}, leftD {};
    alignas (64) Lanes<float> rightA {}, rightB {}, rightC {}, rightD {};
    alignas (64) Lanes<float> mid {}, side {};
    alignas (64) Lanes<float> outLeft {}, outRight {};
};

} // namespace nimbra
