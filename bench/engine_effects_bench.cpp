// Cost of the delay and the reverb: inside the busy engine, and each alone on one 512-sample block.

#include "EngineBenchSupport.h"

#include "PingPongDelay.h"
#include "PlateReverb.h"

using namespace nimbra::bench;

namespace
{
void busyGrainsWithEffects (nimbra::EngineSettings& s)
{
    busyGrains (s);
    s.delayMix = 0.5f;
    s.reverbMix = 0.5f;
}

/** One effect on a 512-sample block of noise, refreshed each time so the wet level stays put. */
template <typename Effect>
void runEffect (benchmark::State& state, float first, float second)
{
    const auto noiseLeft = makeNoise (1, blockSize), noiseRight = makeNoise (2, blockSize);
    std::vector<float> left (blockSize), right (blockSize);
    Effect effect;
    effect.prepare (static_cast<float> (sampleRate));

    for (auto _ : state)
    {
        std::copy (noiseLeft.begin(), noiseLeft.end(), left.begin());
        std::copy (noiseRight.begin(), noiseRight.end(), right.begin());
        effect.process (left.data(), right.data(), blockSize, first, second, 0.5f);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }

    reportRealTimeFactor (state, blockSize);
}

void delayAlone (benchmark::State& state)
{
    runEffect<nimbra::PingPongDelay> (state, 0.35f, 0.5f); // seconds, feedback
}

void reverbAlone (benchmark::State& state)
{
    runEffect<nimbra::PlateReverb> (state, 0.8f, 0.4f); // size, damping
}
} // namespace

BENCHMARK_CAPTURE (runEngine, busy128_delay_reverb, busyGrainsWithEffects)->Unit (benchmark::kMillisecond);
BENCHMARK (delayAlone)->Name ("delay_block512")->Unit (benchmark::kMicrosecond);
BENCHMARK (reverbAlone)->Name ("reverb_block512")->Unit (benchmark::kMicrosecond);
