#pragma once

#include "EngineTypes.h"

#include <array>
#include <cstdint>

namespace nimbra
{

/** The record ring and the envelope window, as the voices read them. */
struct RingView
{
    const float* left = nullptr;
    const float* right = nullptr;
    int size = 1;
    const float* window = nullptr; // the rising half-Hann table
};

/** Plays the grains, a run of up to 32 samples at a time: each active grain in turn reads the
    ring for the whole run, with its position, envelope and gains in registers, and adds itself
    into the run's sums.

    Every sample's sum is added up in slot order, exactly as if the slots were visited one by one
    for that sample. A grain so close to the record head that it would hear samples recorded
    within the run is not played ahead: it waits and plays one sample at a time, in its place in
    the slot order, as each sum is asked for.

    The `Grain` records are the voices' only home: the bank reads and advances them in place and
    keeps nothing of theirs beyond the run.
*/
class VoiceBank
{
public:
    static constexpr int maxGrains = 128;
    static constexpr int maxRun = 32;
    using Grains = std::array<Grain, maxGrains>;

    /** The two builds of the voice loop: baseline x86-64 registers, or 256-bit AVX2 registers.
        Both compute the same operations in the same order, so their output is identical. */
    enum class Kernel
    {
        portable,
        wide
    };

    VoiceBank() noexcept;

    /** Picks a build; `wide` only where the processor has AVX2 (otherwise it stays portable). */
    void useKernel (Kernel choice) noexcept;
    Kernel kernel() const noexcept { return chosen; }
    static bool wideKernelAvailable() noexcept;

    /** True when recording the next `count` samples before playing them cannot change what any
        grain reads: every grain reads only behind the moving head at `head`, never where it is
        still to write. */
    static bool allBehindHead (const Grains& grains, int count, int head, int ringSize) noexcept;

    /** Starts a run of `count` samples (1 to maxRun) with the record head at `head`, playing
        ahead every grain that the recording cannot reach during the run. Grains that end within
        the run are ended here or in sumAt. */
    void startRun (Grains& grains, const RingView& ring, int count, int head, bool recording) noexcept;

    /** The sum of every grain for sample t of the run. Asked for t = 0, 1, ... in turn, each once,
        after the samples before t have been recorded. */
    void sumAt (const RingView& ring, int t, float& left, float& right) noexcept;

private:
    friend struct VoiceKernels; // the builds of the run loop

    // The widest build works in rows of 8 samples; a run padded to whole rows then never passes maxRun.
    static_assert (maxRun % 8 == 0);

    enum Role : std::uint8_t
    {
        idle,
        ahead,
        waiting
    };

    Kernel chosen = Kernel::portable;

    // One run's sums: those of the grains played ahead before the first waiting one, and each
    // later grain played ahead on its own, so waiting grains can be added in their place.
    alignas (32) float aheadLeft[maxRun] {};
    alignas (32) float aheadRight[maxRun] {};
    std::array<Role, maxGrains> roles {};
    int firstWaiting = maxGrains;
    std::array<std::uint8_t, maxGrains> queue {}; // the playing slots from the first waiting one on
    int queued = 0;
    alignas (32) float ownLeft[maxGrains][maxRun] {};
    alignas (32) float ownRight[maxGrains][maxRun] {};

    // The waiting grains, in slot order, laid out sample by sample so that one sample of all of
    // them is found four grains at a time: where each reads, its fraction, gain and pan.
    static constexpr int waitingRoom = maxGrains + 4;
    template <typename T>
    using Waiting = std::array<T, waitingRoom>;
    int waitingCount = 0;
    Waiting<int> waitingRun {}; // samples each plays in this run
    alignas (16) Waiting<float> waitingGainL {}, waitingGainR {}, waitingWidth {};
    std::array<Waiting<int>, maxRun> waitingIndex {};
    alignas (16) std::array<Waiting<float>, maxRun> waitingFraction {}, waitingGain {};
    // Scratch for one sample: each waiting grain's four neighbours on both channels, and its part.
    alignas (16) std::array<Waiting<float>, 8> taps {};
    alignas (16) Waiting<float> heardLeft {}, heardRight {};

    void hearWaiting (const RingView& ring, int t) noexcept;
};

} // namespace nimbra
