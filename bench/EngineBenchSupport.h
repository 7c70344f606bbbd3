#pragma once

// Shared by the engine benchmarks: reproducible stereo noise and a whole-engine run that reports
// the real-time factor.

#include "GrainEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace nimbra::bench
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int totalSamples = 10 * 48000;

inline std::vector<float> makeNoise (std::uint32_t seed, int length = totalSamples)
{
    std::vector<float> noise (static_cast<size_t> (length));
    for (auto& sample : noise)
    {
        seed = seed * 1664525u + 1013904223u;
        sample = static_cast<float> (seed >> 8) / 16777216.0f - 0.5f;
    }
    return noise;
}

/** Reports `samplesPerIteration` of audio per benchmark iteration as a multiple of real time. */
inline void reportRealTimeFactor (benchmark::State& state, std::int64_t samplesPerIteration)
{
    const double audioSeconds = static_cast<double> (state.iterations()) * static_cast<double> (samplesPerIteration)
                              / sampleRate;
    state.counters["realtime_x"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}

/** The whole engine on 10 s of stereo noise at 48 kHz in 512-sample blocks, its voices played by
    the given build of the voice loop (the AVX2 one falls back to the baseline one without AVX2). */
inline void runEngine (benchmark::State& state, const std::function<void (EngineSettings&)>& configure,
                       VoiceBank::Kernel kernel = VoiceBank::Kernel::wide)
{
    const auto inLeft = makeNoise (1), inRight = makeNoise (2);
    std::vector<float> left (blockSize), right (blockSize);
    GrainEngine engine;
    configure (engine.settings);
    engine.prepare (sampleRate, blockSize);
    engine.voices.useKernel (kernel);
    if (engine.voices.kernel() != kernel)
        state.SkipWithError ("this processor has no AVX2");

    std::int64_t grainSamples = 0;
    for (auto _ : state)
    {
        for (int start = 0; start + blockSize <= totalSamples; start += blockSize)
        {
            std::copy_n (inLeft.begin() + start, blockSize, left.begin());
            std::copy_n (inRight.begin() + start, blockSize, right.begin());
            engine.process (left.data(), right.data(), left.data(), right.data(), blockSize, {});
            grainSamples += static_cast<std::int64_t> (engine.activeGrains) * blockSize;
        }
        benchmark::DoNotOptimize (left.data());
    }

    reportRealTimeFactor (state, totalSamples);
    // CPU time per grain-sample; printed with its SI prefix, e.g. "5.7ns".
    state.counters["time_per_grain_sample"] = benchmark::Counter (static_cast<double> (grainSamples),
                                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // For instruction counts: callgrind's total divided by this is instructions per grain-sample.
    state.counters["grain_samples"] = benchmark::Counter (static_cast<double> (grainSamples),
                                                          benchmark::Counter::kAvgIterations);
}

/** Every voice busy: 128 long grains started 200 times a second. */
inline void busyGrains (EngineSettings& s)
{
    s.voices = 128;
    s.density = 200.0f;
    s.size = 2000.0f;
}

} // namespace nimbra::bench
