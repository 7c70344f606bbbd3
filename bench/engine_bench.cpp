// Real-time factor of the engine on 10 s of stereo noise at 48 kHz in 512-sample blocks.

#include "GrainEngine.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int totalSamples = 10 * 48000;

std::vector<float> makeNoise (std::uint32_t seed)
{
    std::vector<float> noise (totalSamples);
    for (auto& sample : noise)
    {
        seed = seed * 1664525u + 1013904223u;
        sample = static_cast<float> (seed >> 8) / 16777216.0f - 0.5f;
    }
    return noise;
}

void runEngine (benchmark::State& state, const std::function<void (nimbra::EngineSettings&)>& configure)
{
    const auto inLeft = makeNoise (1), inRight = makeNoise (2);
    std::vector<float> left (blockSize), right (blockSize);
    nimbra::GrainEngine engine;
    configure (engine.settings);
    engine.prepare (sampleRate, blockSize);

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

    const double audioSeconds = static_cast<double> (state.iterations()) * totalSamples / sampleRate;
    state.counters["realtime_x"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    state.counters["ns_per_grain_sample"] = benchmark::Counter (static_cast<double> (grainSamples) * 1.0e-9,
                                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void busyGrains (nimbra::EngineSettings& s)
{
    s.voices = 128;
    s.density = 200.0f;
    s.size = 2000.0f;
}

void everyLfoTarget (nimbra::EngineSettings& s)
{
    busyGrains (s);
    s.lfo[0] = { 3.0f, 0.5f, 0, 0, 3 }; // Size
    s.lfo[1] = { 0.7f, 0.4f, 0, 3, 7 }; // Tone
}
} // namespace

BENCHMARK_CAPTURE (runEngine, defaults, [] (nimbra::EngineSettings&) {})->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runEngine, busy128, busyGrains)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runEngine, busy128_lfos, everyLfoTarget)->Unit (benchmark::kMillisecond);
