// The inner loop: every active grain reads the ring for a run of samples, shapes what it reads
// and adds it into the run's sums, one grain after another.
//
// A grain whose run stays clear of the ring's ends takes the straight path: its positions are
// stepped first, then the reads, the interpolation, the envelope and the pan run on rows of 4 or
// 8 samples at once. A run that wraps around the ring takes the sample-by-sample path. Both
// compute the same operations in the same order, so a sample's value never depends on the path
// or on the build.

#include "VoiceBank.h"

#include "DspBlocks.h"
#include "RingWrap.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__) && ! defined(__clang__)
 #define NIMBRA_WIDE_KERNEL 1
#endif

// Everything below is inlined into each build of the run loop, so each works in its own registers.
#define NIMBRA_INLINE inline __attribute__ ((always_inline))

namespace nimbra
{

#if NIMBRA_WIDE_KERNEL
// Declaring an AVX2 function makes GCC's AVX2 builtins known from here on; they are only ever
// expanded inside the AVX2 build of the run loop.
__attribute__ ((target ("avx2"))) void avx2BuiltinsFollow() noexcept;
#endif

namespace
{
/** A row of W floats (or ints) in one register: 4 in the baseline build, 8 with AVX2. */
template <int W> struct Row
{
    typedef float Floats __attribute__ ((vector_size (4 * W)));
    typedef int Ints __attribute__ ((vector_size (4 * W)));
    typedef double Doubles __attribute__ ((vector_size (8 * W)));
};

/** 0, 1, ... W - 1. */
template <int W>
NIMBRA_INLINE typename Row<W>::Ints laneNumbers() noexcept
{
    typename Row<W>::Ints lanes;
    for (int lane = 0; lane < W; ++lane)
        lanes[lane] = lane;
    return lanes;
}

typedef float Quad __attribute__ ((vector_size (16)));

NIMBRA_INLINE Quad loadQuad (const float* p) noexcept
{
    Quad q;
    std::memcpy (&q, p, sizeof q);
    return q;
}

/** Four-point, third-order Hermite (Catmull-Rom) interpolation between b and c; T is a float or a row. */
template <typename T, typename F>
NIMBRA_INLINE T hermite (T a, T b, T c, T d, F f) noexcept
{
    const T k1 = 0.5f * (c - a);
    const T k2 = a - 2.5f * b + 2.0f * c - 0.5f * d;
    const T k3 = 1.5f * (b - c) + 0.5f * (d - a);
    return ((k3 * f + k2) * f + k1) * f + b;
}

/** What shapes a grain's sound, fixed for its whole life. */
struct Shape
{
    explicit Shape (const Grain& g) noexcept
        : length (static_cast<float> (g.length)),
          peak (g.envPeak),
          risingSpan (atLeast (g.envPeak, 0.0001f)),
          fallingSpan (atLeast (1.0f - g.envPeak, 0.0001f)),
          fadeShare (g.fadeShare),
          level (g.level),
          gainL (g.gainL),
          gainR (g.gainR),
          width (g.width)
    {
    }

    float length, peak, risingSpan, fallingSpan, fadeShare, level, gainL, gainR, width;
};

/** The envelope's triangle at `age`: rising from 0 to 1 at the peak, then falling back. */
NIMBRA_INLINE float triangle (const Shape& s, int age) noexcept
{
    const float progress = static_cast<float> (age) / s.length;
    const bool rising = progress < s.peak;
    return (rising ? progress : 1.0f - progress) / (rising ? s.risingSpan : s.fallingSpan);
}

/** The gain at `age`: the outer fadeShare of the triangle's each side follows the half-Hann
    table, the rest is flat; times the grain's level. */
NIMBRA_INLINE float envelopeGain (const Shape& s, int age, const float* window) noexcept
{
    const float e = triangle (s, age);
    const float w = window[static_cast<int> (clampFinite (e / s.fadeShare * 1023.0f, 0.0f, 1023.0f))];
    return (e < s.fadeShare ? w : 1.0f) * s.level;
}

/** table[index[lane]] for every lane; one gather instruction in the AVX2 build. */
template <int W>
NIMBRA_INLINE typename Row<W>::Floats lookUp (const float* table, typename Row<W>::Ints index) noexcept
{
    const typename Row<W>::Floats zero {};
    if constexpr (W == 8)
        return __builtin_ia32_gathersiv8sf (zero, table, index, zero - 1.0f, 4); // a set sign bit reads the lane

    auto values = zero;
    for (int lane = 0; lane < W; ++lane)
        values[lane] = table[index[lane]];
    return values;
}

/** The same envelope for W ages at once. */
template <int W>
NIMBRA_INLINE typename Row<W>::Floats envelopeGains (const Shape& s, typename Row<W>::Ints ages, const float* window) noexcept
{
    using Floats = typename Row<W>::Floats;
    using Ints = typename Row<W>::Ints;
    const Floats zero {}, one = zero + 1.0f;
    const Floats progress = __builtin_convertvector (ages, Floats) / s.length;
    const Ints rising = progress < s.peak;
    const Floats e = (rising ? progress : one - progress) / (rising ? zero + s.risingSpan : zero + s.fallingSpan);
    const Floats q = e / s.fadeShare * 1023.0f;
    const Ints j = __builtin_convertvector (q > 0.0f ? (q < 1023.0f ? q : zero + 1023.0f) : zero, Ints);
    return (e < s.fadeShare ? lookUp<W> (window, j) : one) * s.level;
}

/** Width, then pan, of what the grain read, added to the sums; T is a float or a row. */
template <typename T>
NIMBRA_INLINE void addPanned (const Shape& s, T x, T y, T gain, T& sumL, T& sumR) noexcept
{
    const T mid = (x + y) * 0.5f;
    const T side = (x - y) * 0.5f * s.width;
    sumL += (mid + side) * s.gainL * gain;
    sumR += (mid - side) * s.gainR * gain;
}

/** The four neighbours a, b, c, d of W samples of one channel, as four rows: each sample's
    neighbours are one unaligned load, and the loads are turned from samples into rows. */
template <int W>
NIMBRA_INLINE void neighbours (const float* ring, const int* index, typename Row<W>::Floats (&abcd)[4]) noexcept
{
    Quad q[W];
    for (int lane = 0; lane < W; ++lane)
        q[lane] = loadQuad (ring + index[lane] - 1);

    if constexpr (W == 4)
    {
        const Quad t0 = __builtin_shufflevector (q[0], q[1], 0, 4, 1, 5);
        const Quad t1 = __builtin_shufflevector (q[0], q[1], 2, 6, 3, 7);
        const Quad t2 = __builtin_shufflevector (q[2], q[3], 0, 4, 1, 5);
        const Quad t3 = __builtin_shufflevector (q[2], q[3], 2, 6, 3, 7);
        abcd[0] = __builtin_shufflevector (t0, t2, 0, 1, 4, 5);
        abcd[1] = __builtin_shufflevector (t0, t2, 2, 3, 6, 7);
        abcd[2] = __builtin_shufflevector (t1, t3, 0, 1, 4, 5);
        abcd[3] = __builtin_shufflevector (t1, t3, 2, 3, 6, 7);
    }
    else
    {
        // Samples s and s + 4 share a row, so every further step stays within 128-bit halves.
        using Floats = typename Row<W>::Floats;
        const Floats r0 = __builtin_shufflevector (q[0], q[4], 0, 1, 2, 3, 4, 5, 6, 7);
        const Floats r1 = __builtin_shufflevector (q[1], q[5], 0, 1, 2, 3, 4, 5, 6, 7);
        const Floats r2 = __builtin_shufflevector (q[2], q[6], 0, 1, 2, 3, 4, 5, 6, 7);
        const Floats r3 = __builtin_shufflevector (q[3], q[7], 0, 1, 2, 3, 4, 5, 6, 7);
        const Floats t0 = __builtin_shufflevector (r0, r1, 0, 8, 1, 9, 4, 12, 5, 13);
        const Floats t1 = __builtin_shufflevector (r0, r1, 2, 10, 3, 11, 6, 14, 7, 15);
        const Floats t2 = __builtin_shufflevector (r2, r3, 0, 8, 1, 9, 4, 12, 5, 13);
        const Floats t3 = __builtin_shufflevector (r2, r3, 2, 10, 3, 11, 6, 14, 7, 15);
        abcd[0] = __builtin_shufflevector (t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);
        abcd[1] = __builtin_shufflevector (t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);
        abcd[2] = __builtin_shufflevector (t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);
        abcd[3] = __builtin_shufflevector (t1, t3, 2, 3, 10, 11, 6, 7, 14, 15);
    }
}

/** Samples a run is padded to, so the straight path works in whole rows. */
constexpr int paddedRun (int n, int w) noexcept { return (n + w - 1) / w * w; }

/** True when the grain's next `n` reads, neighbours included, stay inside the ring without wrapping.
    Written so that a position or step that is not a number fails it: the straight path reads
    without bounds checks. */
NIMBRA_INLINE bool staysInside (const Grain& g, int n, int ringSize) noexcept
{
    const double end = g.readPos + g.increment * n;
    const auto inside = [ringSize] (double p) { return p >= 2.0 && p < ringSize - 4.0; };
    return inside (g.readPos) && inside (end);
}

/** The grain's positions for the next `n` samples, padded to whole rows, and its position after
    them: a chain of double additions, one per sample. */
template <int W>
NIMBRA_INLINE void stepPositions (Grain& g, int n, double* position) noexcept
{
    double p = g.readPos;
#pragma GCC unroll 8
    for (int t = 0; t < n; ++t)
    {
        position[t] = p;
        p += g.increment;
    }
    g.readPos = p;
    for (int t = n; t < paddedRun (n, W); ++t)
    {
        position[t] = p;
        p += g.increment;
    }
}

/** The straight path, W samples at a time from the stepped positions: the reads, the
    interpolation, the envelope and the pan as rows. The sums of samples past the grain's run are
    left as they were. Returns the gain of the run's last sample. */
template <int W>
NIMBRA_INLINE float playInside (const Grain& g, const Shape& s, const RingView& ring, int n, const double* position,
                                float* __restrict sumL, float* __restrict sumR) noexcept
{
    using Floats = typename Row<W>::Floats;
    using Ints = typename Row<W>::Ints;
    using Doubles = typename Row<W>::Doubles;

    // On the flat top the envelope is the level alone; the envelope of a run is lowest at one of
    // its ends, the triangle rising then falling.
    const bool flat = ! (triangle (s, g.age) < s.fadeShare) && ! (triangle (s, g.age + n - 1) < s.fadeShare);
    const Ints lanes = laneNumbers<W>();
    Floats gain {};
    for (int t = 0; t < n; t += W)
    {
        Doubles pos;
        std::memcpy (&pos, position + t, sizeof pos);
        const Ints i = __builtin_convertvector (pos, Ints);
        const Floats f = __builtin_convertvector (pos - __builtin_convertvector (i, Doubles), Floats);
        int index[W];
        std::memcpy (index, &i, sizeof index);

        Floats left[4], right[4], sumsL, sumsR;
        neighbours<W> (ring.left, index, left);
        neighbours<W> (ring.right, index, right);
        const Floats x = hermite (left[0], left[1], left[2], left[3], f);
        const Floats y = hermite (right[0], right[1], right[2], right[3], f);
        if (flat)
            gain = Floats {} + s.level;
        else
            gain = envelopeGains<W> (s, lanes + (g.age + t), ring.window);

        std::memcpy (&sumsL, sumL + t, sizeof sumsL);
        std::memcpy (&sumsR, sumR + t, sizeof sumsR);
        Floats newL = sumsL, newR = sumsR;
        addPanned (s, x, y, gain, newL, newR);
        if (n - t < W)
        {
            const Ints inRun = lanes < n - t;
            newL = inRun ? newL : sumsL;
            newR = inRun ? newR : sumsR;
        }
        std::memcpy (sumL + t, &newL, sizeof newL);
        std::memcpy (sumR + t, &newR, sizeof newR);
    }
    return gain[(n - 1) % W];
}

/** One sample of the wrapping path from a ring position already found: the neighbours wrap
    around the ring. */
NIMBRA_INLINE void playAt (const Shape& s, const RingView& ring, int i, float f, float gain, float& sumL, float& sumR) noexcept
{
    const int size = ring.size;
    const int before = wrapIntoRing (i - 1, size), after = wrapIntoRing (i + 1, size);
    const int afterNext = wrapIntoRing (after + 1, size);
    const float x = hermite (ring.left[before], ring.left[i], ring.left[after], ring.left[afterNext], f);
    const float y = hermite (ring.right[before], ring.right[i], ring.right[after], ring.right[afterNext], f);
    addPanned (s, x, y, gain, sumL, sumR);
}

/** The ring sample at or before a position; a position outside the ring (or not a number) is held to it. */
NIMBRA_INLINE int ringIndex (double position, int size) noexcept
{
    return static_cast<int> (clampFinite (position, 0.0, static_cast<double> (size - 1)));
}

/** The wrapping path: one sample at a time, every neighbour and step wrapped around the ring. */
NIMBRA_INLINE float playWrapping (Grain& g, const Shape& s, const RingView& ring, int n, float* sumL, float* sumR) noexcept
{
    const int size = ring.size;
    float gain = 0.0f;
    for (int t = 0; t < n; ++t)
    {
        const int i = ringIndex (g.readPos, size);
        gain = envelopeGain (s, g.age + t, ring.window);
        playAt (s, ring, i, static_cast<float> (g.readPos - i), gain, sumL[t], sumR[t]);
        g.readPos = wrapIntoRing (g.readPos + g.increment, static_cast<double> (size));
    }
    return gain;
}

/** How far the grain reads behind the record head, in samples around the ring; 0 for a position
    that is not a number, which no caller then counts as clear of the head. */
NIMBRA_INLINE double distanceBehind (const Grain& g, int head, int ringSize) noexcept
{
    return wrapIntoRing (head - g.readPos, static_cast<double> (ringSize));
}

/** True when the recording cannot change what the grain reads during a run of `run` samples:
    every position it reads lies strictly behind the head and away from the positions the head
    overwrites meanwhile, with a sample to spare for rounding. */
NIMBRA_INLINE bool readsOnlySettled (const Grain& g, int run, int head, int ringSize) noexcept
{
    const double size = ringSize;
    const double behind = distanceBehind (g, head, ringSize);
    const double travel = g.increment * (run - 1);
    const double nearest = behind - std::max (travel, 0.0) - 3.0;
    const double farthest = behind - std::min (travel, 0.0) + 3.0;
    return nearest > 0.0 && farthest < size - run;
}

/** Ages a grain by the samples it played and ends it when it reaches its length. */
NIMBRA_INLINE void grow (Grain& g, int played) noexcept
{
    g.age += played;
    if (g.age >= g.length)
        g.active = 0;
}
} // namespace

/** The run loop, built once for baseline registers and once for AVX2. */
struct VoiceKernels
{
    template <int W>
    static NIMBRA_INLINE void playAhead (VoiceBank& bank, VoiceBank::Grains& grains, const RingView& ring, int count,
                                         int head, bool recording) noexcept
    {
        std::fill (bank.aheadLeft, bank.aheadLeft + count, 0.0f);
        std::fill (bank.aheadRight, bank.aheadRight + count, 0.0f);
        bank.firstWaiting = VoiceBank::maxGrains;
        bank.queued = 0;
        bank.waitingCount = 0;

        // Grains go eight at a time: first the position chains of all eight, which the processor
        // runs side by side, then their reads, each added in slot order.
        constexpr int groupSize = 8;
        struct Planned
        {
            Grain* grain;
            float* sumL;
            float* sumR;
            int n;
            bool inside;
        };
        Planned group[groupSize];
        alignas (8 * W) double positions[groupSize][VoiceBank::maxRun];
        int grouped = 0;

        const auto playGroup = [&]() __attribute__ ((always_inline))
        {
            for (int k = 0; k < grouped; ++k)
            {
                const Planned& plan = group[k];
                Grain& g = *plan.grain;
                const Shape shape (g);
                g.uiEnvLevel = plan.inside ? playInside<W> (g, shape, ring, plan.n, positions[k], plan.sumL, plan.sumR)
                                           : playWrapping (g, shape, ring, plan.n, plan.sumL, plan.sumR);
                grow (g, plan.n);
            }
            grouped = 0;
        };

        for (int slot = 0; slot < VoiceBank::maxGrains; ++slot)
        {
            Grain& g = grains[static_cast<size_t> (slot)];
            auto& role = bank.roles[static_cast<size_t> (slot)];
            role = VoiceBank::idle;
            if (! g.active)
                continue;

            const bool waits = recording && ! readsOnlySettled (g, count, head, ring.size);
            if (waits)
                bank.firstWaiting = std::min (bank.firstWaiting, slot);
            if (slot >= bank.firstWaiting)
                bank.queue[static_cast<size_t> (bank.queued++)] = static_cast<std::uint8_t> (slot);
            if (waits)
            {
                role = VoiceBank::waiting;
                prepareWaiting<W> (bank, g, count, ring);
                continue;
            }

            // After a waiting grain, each grain keeps its own sums, to be added in its place. They
            // start at -0, which leaves whatever they are added to exactly as it was.
            role = VoiceBank::ahead;
            float* sumL = bank.aheadLeft;
            float* sumR = bank.aheadRight;
            if (slot > bank.firstWaiting)
            {
                sumL = bank.ownLeft[slot];
                sumR = bank.ownRight[slot];
                std::fill (sumL, sumL + count, -0.0f);
                std::fill (sumR, sumR + count, -0.0f);
            }

            // A grain plays at least one sample once active, even one whose age was already spent.
            const int n = std::clamp (g.length - g.age, 1, count);
            const bool inside = staysInside (g, paddedRun (n, W), ring.size);
            if (inside)
                stepPositions<W> (g, n, positions[grouped]);
            group[grouped++] = { &g, sumL, sumR, n, inside };
            if (grouped == groupSize)
                playGroup();
        }
        playGroup();
    }

    /** Everything a waiting grain needs for the run except the ring's samples, which are only
        read as each sum is asked for: its positions, fractions and gains, found here without
        waiting. The grain itself moves on to the run's end at once. */
    template <int W>
    static NIMBRA_INLINE void prepareWaiting (VoiceBank& bank, Grain& g, int count, const RingView& ring) noexcept
    {
        using Floats = typename Row<W>::Floats;
        const auto w = static_cast<size_t> (bank.waitingCount++);
        const int n = std::clamp (g.length - g.age, 1, count);
        int i = 0;
        float f = 0.0f;
        const bool inside = staysInside (g, n, ring.size);
        for (int t = 0; t < count; ++t)
        {
            // Past its run the grain keeps its last position, which is in the ring.
            if (t < n)
            {
                i = inside ? static_cast<int> (g.readPos) : ringIndex (g.readPos, ring.size);
                f = static_cast<float> (g.readPos - i);
                g.readPos = inside ? g.readPos + g.increment
                                   : wrapIntoRing (g.readPos + g.increment, static_cast<double> (ring.size));
            }
            bank.waitingIndex[static_cast<size_t> (t)][w] = i;
            bank.waitingFraction[static_cast<size_t> (t)][w] = f;
        }

        const Shape shape (g);
        const auto lanes = laneNumbers<W>();
        float gains[VoiceBank::maxRun];
        for (int t = 0; t < n; t += W)
        {
            const Floats rowGains = envelopeGains<W> (shape, lanes + (g.age + t), ring.window);
            std::memcpy (gains + t, &rowGains, sizeof rowGains);
        }
        for (int t = 0; t < n; ++t)
            bank.waitingGain[static_cast<size_t> (t)][w] = gains[t];

        bank.waitingRun[w] = n;
        bank.waitingGainL[w] = g.gainL;
        bank.waitingGainR[w] = g.gainR;
        bank.waitingWidth[w] = g.width;
        g.uiEnvLevel = gains[n - 1];
        grow (g, n);
    }

    static void portable (VoiceBank& bank, VoiceBank::Grains& grains, const RingView& ring, int count, int head,
                          bool recording) noexcept
    {
        playAhead<4> (bank, grains, ring, count, head, recording);
    }

#if NIMBRA_WIDE_KERNEL
    __attribute__ ((target ("avx2"))) static void wide (VoiceBank& bank, VoiceBank::Grains& grains, const RingView& ring,
                                                         int count, int head, bool recording) noexcept
    {
        playAhead<8> (bank, grains, ring, count, head, recording);
    }
#endif
};

VoiceBank::VoiceBank() noexcept
{
    useKernel (Kernel::wide);
}

bool VoiceBank::wideKernelAvailable() noexcept
{
#if NIMBRA_WIDE_KERNEL
    __builtin_cpu_init(); // harmless when done already; needed if asked before static construction
    return __builtin_cpu_supports ("avx2");
#else
    return false;
#endif
}

void VoiceBank::useKernel (Kernel choice) noexcept
{
    chosen = choice == Kernel::wide && wideKernelAvailable() ? Kernel::wide : Kernel::portable;
}

bool VoiceBank::allBehindHead (const Grains& grains, int count, int head, int ringSize) noexcept
{
    const double size = ringSize;
    for (const Grain& g : grains)
    {
        if (! g.active)
            continue;

        // How far behind the moving head the grain reads, at the run's first and last sample.
        const double behind = distanceBehind (g, head, ringSize);
        const double drift = (count - 1) * (1.0 - g.increment);
        const double nearest = behind + std::min (drift, 0.0) - 3.0;
        const double farthest = behind + std::max (drift, 0.0) + 3.0;
        if (! (nearest > 0.0 && farthest < size - count))
            return false;
    }
    return true;
}

void VoiceBank::startRun (Grains& grains, const RingView& ring, int count, int head, bool recording) noexcept
{
    count = std::clamp (count, 1, maxRun);
#if NIMBRA_WIDE_KERNEL
    if (chosen == Kernel::wide)
        return VoiceKernels::wide (*this, grains, ring, count, head, recording);
#endif
    VoiceKernels::portable (*this, grains, ring, count, head, recording);
}

void VoiceBank::sumAt (const RingView& ring, int t, float& left, float& right) noexcept
{
    const auto at = static_cast<size_t> (std::clamp (t, 0, maxRun - 1));
    left = aheadLeft[at];
    right = aheadRight[at];

    if (waitingCount > 0)
        hearWaiting (ring, t);

    size_t heard = 0;
    for (int q = 0; q < queued; ++q)
    {
        const auto s = static_cast<size_t> (queue[static_cast<size_t> (q)]);
        if (roles[s] == ahead)
        {
            left += ownLeft[s][at];
            right += ownRight[s][at];
        }
        else if (roles[s] == waiting)
        {
            if (t < waitingRun[heard])
            {
                left += heardLeft[heard];
                right += heardRight[heard];
            }
            ++heard;
        }
    }
}

void VoiceBank::hearWaiting (const RingView& ring, int t) noexcept
{
    const auto at = static_cast<size_t> (std::clamp (t, 0, maxRun - 1));
    const int size = ring.size;
    const auto& index = waitingIndex[at];
    for (size_t w = 0; w < static_cast<size_t> (waitingCount); ++w)
    {
        const int i = index[w];
        int before = i - 1, after = i + 1, afterNext = i + 2;
        if (i < 1 || i >= size - 2)
        {
            before = wrapIntoRing (i - 1, size);
            after = wrapIntoRing (i + 1, size);
            afterNext = wrapIntoRing (after + 1, size);
        }
        taps[0][w] = ring.left[before];
        taps[1][w] = ring.left[i];
        taps[2][w] = ring.left[after];
        taps[3][w] = ring.left[afterNext];
        taps[4][w] = ring.right[before];
        taps[5][w] = ring.right[i];
        taps[6][w] = ring.right[after];
        taps[7][w] = ring.right[afterNext];
    }

    // Four grains a row, each one's sample found as addPanned finds it.
    using Floats = Row<4>::Floats;
    for (size_t first = 0; first < static_cast<size_t> (waitingCount); first += 4)
    {
        Floats v[8], f, gain, width, gainL, gainR;
        for (size_t k = 0; k < 8; ++k)
            std::memcpy (&v[k], &taps[k][first], sizeof (Floats));
        std::memcpy (&f, &waitingFraction[at][first], sizeof f);
        std::memcpy (&gain, &waitingGain[at][first], sizeof gain);
        std::memcpy (&width, &waitingWidth[first], sizeof width);
        std::memcpy (&gainL, &waitingGainL[first], sizeof gainL);
        std::memcpy (&gainR, &waitingGainR[first], sizeof gainR);

        const Floats x = hermite (v[0], v[1], v[2], v[3], f);
        const Floats y = hermite (v[4], v[5], v[6], v[7], f);
        const Floats mid = (x + y) * 0.5f;
        const Floats side = (x - y) * 0.5f * width;
        const Floats heardL = (mid + side) * gainL * gain;
        const Floats heardR = (mid - side) * gainR * gain;
        std::memcpy (&heardLeft[first], &heardL, sizeof heardL);
        std::memcpy (&heardRight[first], &heardR, sizeof heardR);
    }
}

} // namespace nimbra
