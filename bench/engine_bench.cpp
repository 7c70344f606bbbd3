// Real-time factor of the engine on 10 s of stereo noise at 48 kHz in 512-sample blocks; busy128
// plays its voices with the AVX2 build of the voice loop, busy128_portable with the baseline one.

#include "EngineBenchSupport.h"

using namespace nimbra::bench;

namespace
{
void everyLfoTarget (nimbra::EngineSettings& s)
{
    busyGrains (s);
    s.lfo[0] = { 3.0f, 0.5f, 0, 0, 3 }; // Size
    s.lfo[1] = { 0.7f, 0.4f, 0, 3, 7 }; // Tone
}

/** Every voice busy right behind the record head: the grains hear what the same sub-block records. */
void atTheHead (nimbra::EngineSettings& s)
{
    busyGrains (s);
    s.position = 0.0f;
    s.spray = 0.0f;
}

/** The same with feedback: what the head records depends on what the grains just played. */
void atTheHeadWithFeedback (nimbra::EngineSettings& s)
{
    atTheHead (s);
    s.feedback = 0.5f;
}
} // namespace

BENCHMARK_CAPTURE (runEngine, defaults, [] (nimbra::EngineSettings&) {})->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runEngine, busy128, busyGrains)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runEngine, busy128_portable, busyGrains, nimbra::VoiceBank::Kernel::portable)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runEngine, busy128_lfos, everyLfoTarget)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runEngine, busy128_at_the_head, atTheHead)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runEngine, busy128_at_the_head_feedback, atTheHeadWithFeedback)->Unit (benchmark::kMillisecond);
