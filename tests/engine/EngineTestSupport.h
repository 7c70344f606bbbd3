#pragma once

// Shared helpers for the engine tests: signals, span drivers, grain probes and a draw counter.

#include "GrainEngine.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nimbra::test
{

constexpr double testRate = 48000.0;
constexpr int testBlock = 512;

/** A stereo signal held as two equally long channels. */
struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo (int n = 0, float value = 0.0f)
        : left (static_cast<size_t> (n), value), right (static_cast<size_t> (n), value) {}

    int size() const { return static_cast<int> (left.size()); }
};

/** Deterministic white noise in [-amplitude, amplitude), different on each channel. */
inline Stereo noise (int n, std::uint32_t seed, float amplitude = 0.5f)
{
    Stereo s (n);
    for (int k = 0; k < n; ++k)
    {
        for (auto* channel : { &s.left, &s.right })
        {
            seed = seed * 1664525u + 1013904223u;
            (*channel)[static_cast<size_t> (k)] = (static_cast<float> (seed >> 8) / 8388608.0f - 1.0f) * amplitude;
        }
    }
    return s;
}

/** Runs `in` through the engine, cutting it into spans of the given lengths in turn. */
inline Stereo run (GrainEngine& engine, const Stereo& in, const std::vector<int>& spans = { testBlock },
                   const Transport& transport = {})
{
    Stereo out = in;
    int start = 0;
    for (size_t cut = 0; start < in.size(); ++cut)
    {
        const int n = std::min (spans[cut % spans.size()], in.size() - start);
        engine.process (in.left.data() + start, in.right.data() + start, out.left.data() + start,
                        out.right.data() + start, n, transport);
        start += n;
    }
    return out;
}

inline Stereo runSilence (GrainEngine& engine, int n, const std::vector<int>& spans = { testBlock })
{
    return run (engine, Stereo (n), spans);
}

/** Settings that take the chance out of a grain's length, start, pan and timing. */
inline void makeGrainsPlain (EngineSettings& s)
{
    s.sizeRand = 0.0f;
    s.spray = 0.0f;
    s.pan = 0.0f;
    s.densityRand = 0.0f;
    s.lfo[0].rate = 0.0f;
    s.lfo[1].rate = 0.0f;
}

/** Every feature on: grains of all kinds, both LFOs, MIDI notes, feedback, delay and reverb. */
inline void makeBusy (GrainEngine& engine)
{
    auto& s = engine.settings;
    s.density = 60.0f;
    s.feedback = 0.6f;
    s.scan = 0.5f;
    s.pitchRand = 5.0f;
    s.quant = 4;
    s.shimmer = 0.2f;
    s.sub = 0.2f;
    s.reverse = 0.3f;
    s.pan = 1.0f;
    s.delayMix = 0.4f;
    s.reverbMix = 0.3f;
    s.duck = 0.3f;
    s.midiMode = 1;
    s.lfo[0] = { 3.0f, 0.5f, 0, 4, 3 }; // Step on Size
    s.lfo[1] = { 0.7f, 0.4f, 0, 3, 1 }; // Drift on Position
    engine.heldNotes[0] = { 55, 0.7f };
    engine.heldNotes[1] = { 70, 0.2f };
    engine.heldCount = 2;
}

/** Gate mode with no note held: the scheduler keeps time but starts nothing. */
inline void stopScheduler (GrainEngine& engine)
{
    engine.settings.midiMode = 2;
    engine.heldCount = 0;
}

/** The settings as a sub-block sees them, without moving the LFOs. */
inline ModulatedSettings unmodulated (GrainEngine& engine)
{
    return engine.applyModulation (120.0, 0.0f);
}

inline int countActive (const GrainEngine& engine)
{
    return static_cast<int> (std::count_if (engine.grains.begin(), engine.grains.end(),
                                            [] (const Grain& g) { return g.active != 0; }));
}

/** The slot spawnGrain fills next: the first inactive one. */
inline Grain* firstFreeSlot (GrainEngine& engine)
{
    for (auto& g : engine.grains)
        if (! g.active)
            return &g;
    return nullptr;
}

/** Spawns one grain and returns it (nullptr when the spawn was refused). */
inline Grain* spawnOne (GrainEngine& engine, bool frozen = false)
{
    Grain* slot = firstFreeSlot (engine);
    engine.spawnGrain (unmodulated (engine), frozen,
                       std::clamp (static_cast<double> (engine.settings.buffer.load()), 0.5, 16.0) * engine.sampleRate);
    return slot != nullptr && slot->active ? slot : nullptr;
}

/** How far a grain's read position is behind the record head, in samples. */
inline double distanceBehindHead (const GrainEngine& engine, const Grain& g)
{
    double d = engine.writeIndex - g.readPos;
    return d < 0.0 ? d + engine.ringSize : d;
}

/** One step of the engine's generator, kept here to count how far it moved. */
constexpr std::uint32_t xorshift (std::uint32_t x)
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

/** Steps from one generator state to another; -1 when `to` is not reached within `limit` steps. */
inline int countDraws (std::uint32_t from, std::uint32_t to, int limit = 1000000)
{
    for (int steps = 0; steps <= limit; ++steps, from = xorshift (from))
        if (from == to)
            return steps;
    return -1;
}

/** Sample indices at which grains started, found from the ages of fresh grains after spans of `span`
    samples (each grain must outlive one span). `transportAt` gives the transport for a span's start. */
template <typename TransportAt>
std::vector<int> spawnTimes (GrainEngine& engine, int samples, TransportAt transportAt, int span = 32)
{
    std::vector<int> times;
    Stereo block (span);
    for (int start = 0; start < samples; start += span)
    {
        engine.process (block.left.data(), block.right.data(), block.left.data(), block.right.data(), span,
                        transportAt (start));
        for (const auto& g : engine.grains)
            if (g.active && g.age <= span)
                times.push_back (start + span - g.age);
    }
    std::sort (times.begin(), times.end());
    return times;
}

inline std::vector<int> spawnTimes (GrainEngine& engine, int samples, int span = 32)
{
    return spawnTimes (engine, samples, [] (int) { return Transport {}; }, span);
}

inline bool allFinite (const Stereo& s)
{
    auto finite = [] (float x) { return std::isfinite (x); };
    return std::all_of (s.left.begin(), s.left.end(), finite) && std::all_of (s.right.begin(), s.right.end(), finite);
}

/** The largest magnitude in x, or in its samples [begin, end). */
inline float peak (const std::vector<float>& x, size_t begin = 0, size_t end = SIZE_MAX)
{
    float m = 0.0f;
    for (size_t i = begin; i < std::min (end, x.size()); ++i)
        m = std::max (m, std::abs (x[i]));
    return m;
}

} // namespace nimbra::test
