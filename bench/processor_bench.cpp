// Real-time factor of the whole processor (parameter copy, transport, meters, load clock) next to
// the bare engine with the same settings, on 5 s of stereo noise at 48 kHz.

#include "NimbraProcessor.h"
#include "ParameterHandOver.h"
#include "ParamSpecs.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
// Five seconds at 48 kHz is 240,000 samples; only whole blocks run, so 128-sample blocks cover all
// of it in 1875 blocks and 512-sample ones cover 239,616 samples in 468.
constexpr double sampleRate = 48000.0;
constexpr int totalSamples = 5 * 48000;

// A parameter id with its value in that parameter's own units; processor converts it to 0..1,
// while bareEngine stores it as it is.
struct Setting
{
    const char* id;
    float value;
};

using Settings = std::vector<Setting>;

// Empty, so every parameter keeps its default.
const Settings defaults {};
const Settings busyWithEffects { { "voices", 128.0f }, { "density", 200.0f }, { "size", 2000.0f },
                                 { "delay_mix", 0.3f }, { "rev_mix", 0.3f } };

std::vector<float> makeNoise (std::uint32_t seed)
{
    std::vector<float> noise (totalSamples);
    for (auto& sample : noise)
    {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits of the generator's state over 2^24 give [0, 1); minus 0.5 that is [-0.5,
        // 0.5), the same noise EngineBenchSupport.h makes for the same seed.
        sample = static_cast<float> (seed >> 8) / 16777216.0f - 0.5f;
    }
    return noise;
}

void reportRate (benchmark::State& state)
{
    // kIsRate divides these audio seconds by the run's time: 10 iterations of 5 s in 1 s of time
    // report 50, fifty times real time.
    const double audioSeconds = static_cast<double> (state.iterations()) * totalSamples / sampleRate;
    state.counters["realtime_x"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}

void processor (benchmark::State& state, const Settings& settings)
{
    const int blockSize = static_cast<int> (state.range (0));
    const auto inLeft = makeNoise (1), inRight = makeNoise (2);

    NimbraProcessor nimbra;
    for (const auto& setting : settings)
    {
        auto* parameter = nimbra.apvts.getParameter (setting.id);
        // setValueNotifyingHost takes a normalized value, hence the conversion from the setting's
        // own units.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (setting.value));
    }
    nimbra.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        for (int start = 0; start + blockSize <= totalSamples; start += blockSize)
        {
            buffer.copyFrom (0, 0, inLeft.data() + start, blockSize);
            buffer.copyFrom (1, 0, inRight.data() + start, blockSize);
            nimbra.processBlock (buffer, midi);
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportRate (state);
}

void bareEngine (benchmark::State& state, const Settings& settings)
{
    const int blockSize = static_cast<int> (state.range (0));
    const auto inLeft = makeNoise (1), inRight = makeNoise (2);

    std::vector<float> values;
    // Values sit in paramSpecs order at their defaults, then each setting overwrites its own slot
    // by paramIndex, giving the array applyParameters reads.
    for (const auto& definition : paramSpecs())
        values.push_back (definition.defaultValue);
    for (const auto& setting : settings)
        values[static_cast<size_t> (paramIndex (setting.id))] = setting.value;

    nimbra::GrainEngine engine;
    applyParameters (values.data(), engine.settings);
    engine.prepare (sampleRate, blockSize);

    std::vector<float> left (static_cast<size_t> (blockSize)), right (static_cast<size_t> (blockSize));
    for (auto _ : state)
    {
        for (int start = 0; start + blockSize <= totalSamples; start += blockSize)
        {
            std::copy_n (inLeft.begin() + start, blockSize, left.begin());
            std::copy_n (inRight.begin() + start, blockSize, right.begin());
            engine.process (left.data(), right.data(), left.data(), right.data(), blockSize, {});
        }
        benchmark::DoNotOptimize (left.data());
    }
    reportRate (state);
}
} // namespace

// Each case runs once with 128-sample and once with 512-sample blocks, read back through
// state.range (0).
BENCHMARK_CAPTURE (processor, defaults, defaults)->Arg (128)->Arg (512)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (bareEngine, defaults, defaults)->Arg (128)->Arg (512)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (processor, busy128_delay_reverb, busyWithEffects)->Arg (128)->Arg (512)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (bareEngine, busy128_delay_reverb, busyWithEffects)->Arg (128)->Arg (512)->Unit (benchmark::kMillisecond);
