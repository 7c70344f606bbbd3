// Ping-pong delay: when the echoes come, how loud they may get, and how the engine drives it.

#include "AllocationCounter.h"
#include "EffectTestSupport.h"
#include "GrainEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using nimbra::PingPongDelay;
using namespace nimbra::test;

namespace
{
constexpr float rate = 48000.0f;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr long noEcho = -1;

// Truncates toward zero; 0.01 s gives 480 samples.
size_t samples (float seconds) { return static_cast<size_t> (seconds * rate); }

/** A prepared delay whose time has finished gliding to `seconds`. */
PingPongDelay settledDelay (float seconds, float feedback)
{
    PingPongDelay delay;
    delay.prepare (rate);
    // Three seconds of silence at the target settings let the time glide finish before any
    // measurement.
    addedBy (delay, Stereo (samples (3.0f)), seconds, feedback, 1.0f);
    return delay;
}

/** Where an echo starts: the first sample that is not exactly silent. */
long echoStart (const std::vector<float>& channel)
{
    // A threshold of zero counts any non-zero sample, so even a very quiet first echo is found.
    return firstAbove (channel, 0.0f);
}

struct ClickCase
{
    const char* name;
    float seconds;
    float feedback;
    long leftEcho;  // samples after the click
    long rightEcho; // noEcho: the right channel stays exactly silent
};

using DelayClick = ::testing::TestWithParam<ClickCase>;

TEST_P (DelayClick, FirstEchoIsLeftAfterOneDelayTimeAndRightAfterTwo)
{
    const auto& c = GetParam();
    auto delay = settledDelay (c.seconds, c.feedback);

    // Room for the right echo at twice the left time plus a margin; 480 gives 2960 samples.
    const size_t length = static_cast<size_t> (c.leftEcho) * 2 + 2000;
    const Stereo echoes = addedBy (delay, click (length), c.seconds, c.feedback, 1.0f);

    EXPECT_EQ (echoStart (echoes.left), c.leftEcho);
    if (c.rightEcho == noEcho)
        EXPECT_TRUE (isSilent (echoes.right));
    else
        EXPECT_EQ (echoStart (echoes.right), c.rightEcho);
}

// At 48000, 0.00005 s is 2.4 samples and is raised to 4; 5 s is held to 4 s, giving 192000 and
// 384000. With no feedback, or NaN feedback, the right channel stays silent, so it is reached only
// through a repeat.
INSTANTIATE_TEST_SUITE_P (
    Times, DelayClick,
    ::testing::Values (ClickCase { "ten_ms_without_repeats", 0.01f, 0.0f, 480, noEcho },
                       ClickCase { "ten_ms_with_repeats", 0.01f, 0.5f, 480, 960 },
                       ClickCase { "one_ms", 0.001f, 0.5f, 48, 96 },
                       ClickCase { "below_four_samples_plays_four", 0.00005f, 0.5f, 4, 8 },
                       ClickCase { "zero_plays_four", 0.0f, 0.0f, 4, noEcho },
                       ClickCase { "negative_plays_four", -1.0f, 0.5f, 4, 8 },
                       ClickCase { "nan_time_plays_four", nan, 0.5f, 4, 8 },
                       ClickCase { "over_four_seconds_plays_four", 5.0f, 0.5f, 192000, 384000 },
                       ClickCase { "nan_feedback_plays_no_repeats", 0.01f, nan, 480, noEcho },
                       ClickCase { "feedback_above_range_still_echoes", 0.01f, 3.0f, 480, 960 }),
    [] (const auto& info) { return std::string (info.param.name); });

struct LoudInput
{
    const char* name;
    Stereo (*make) ();
};

using DelaySaturation = ::testing::TestWithParam<LoudInput>;

TEST_P (DelaySaturation, FullFeedbackOfALoudInputStaysWithinTheClipperLimit)
{
    // Peak allowed in the echoes and in the lines once the loop saturates.
    constexpr float limit = 1.25f;
    auto delay = settledDelay (0.05f, 0.95f);
    const Stereo input = GetParam().make();

    // The echoes themselves: the line outputs scaled by a mix of 1.
    const Stereo echoes = addedBy (delay, input, 0.05f, 0.95f, 1.0f);
    // Subtracting an input of 8 or 1e6 leaves rounding error of that scale; for 1e6 the tolerance
    // is 1.0.
    const float tolerance = 1.0e-6f * peak (input.left); // the subtraction of a loud input

    float loudest = 0.0f;
    // One-second windows: six for the 6 s inputs, three for the huge noise.
    for (size_t second = 0; second < echoes.size() / samples (1.0f); ++second)
    {
        const size_t begin = second * samples (1.0f);
        const float windowPeak = std::max (peak (echoes.left, begin, begin + samples (1.0f)),
                                           peak (echoes.right, begin, begin + samples (1.0f)));
        EXPECT_LE (windowPeak, limit + tolerance) << "second " << second;
        loudest = std::max (loudest, windowPeak);
    }
    // 0.95 × 1.25 = 1.1875: the loop must have come close to the limit, not just stayed quiet.
    EXPECT_GT (loudest, 0.95f * limit) << "the loop should have reached saturation";

    // The stored line contents must also be finite and within the limit, not only the output.
    for (const auto* line : { &delay.lineA, &delay.lineB })
        for (float x : line->buf)
            ASSERT_TRUE (std::isfinite (x) && std::abs (x) <= limit);
}

INSTANTIATE_TEST_SUITE_P (
    Inputs, DelaySaturation,
    ::testing::Values (LoudInput { "square_wave", [] {
                           Stereo s (samples (6.0f));
                           for (size_t i = 0; i < s.size(); ++i)
                               s.left[i] = s.right[i] = (i / 240) % 2 == 0 ? 8.0f : -8.0f;
                           return s;
                       } },
                       LoudInput { "noise", [] { return noise (static_cast<int> (samples (6.0f)), 1, 8.0f); } },
                       LoudInput { "huge_noise", [] { return noise (static_cast<int> (samples (3.0f)), 1, 1.0e6f); } }),
    [] (const auto& info) { return std::string (info.param.name); });

struct Corruption
{
    const char* name;
    void (*apply) (PingPongDelay&);
};

/** A NaN or infinity passing through the loop, then the line clearing of the engine's recovery. */
void badInputThenClear (PingPongDelay& delay, float bad)
{
    Stereo burst (64);
    burst.left[10] = bad;
    // The bad value enters at left sample 10 of a 64-sample burst; clear() follows, as in the
    // engine's recovery.
    addedBy (delay, burst, 0.01f, 0.5f, 1.0f);
    delay.clear();
}

using DelayRecovery = ::testing::TestWithParam<Corruption>;

TEST_P (DelayRecovery, EchoesCleanlyAgainAfterABadValue)
{
    auto delay = settledDelay (0.01f, 0.5f);
    GetParam().apply (delay);

    // After recovery the echoes must fall exactly at 480 and 960 samples again.
    const Stereo echoes = addedBy (delay, click (samples (1.0f)), 0.01f, 0.5f, 1.0f);

    EXPECT_EQ (echoStart (echoes.left), 480);
    EXPECT_EQ (echoStart (echoes.right), 960);
    for (const auto* channel : { &echoes.left, &echoes.right })
    {
        for (float x : *channel)
            ASSERT_TRUE (std::isfinite (x));
        // Halved on every pass, the repeats must have died away: nothing stuck in the loop.
        EXPECT_LT (peak (*channel, channel->size() - 1000), 1.0e-6f);
    }
}

INSTANTIATE_TEST_SUITE_P (
    BadValues, DelayRecovery,
    ::testing::Values (Corruption { "nan_current_delay", [] (PingPongDelay& d) { d.currentDelay = nan; } },
                       Corruption { "infinite_current_delay", [] (PingPongDelay& d) { d.currentDelay = -inf; } },
                       Corruption { "nan_input_then_clear", [] (PingPongDelay& d) { badInputThenClear (d, nan); } },
                       Corruption { "infinite_input_then_clear", [] (PingPongDelay& d) { badInputThenClear (d, inf); } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (PingPongDelay, ProcessingAllocatesNothing)
{
    auto delay = settledDelay (0.3f, 0.7f);
    Stereo wet = noise (512, 1, 0.5f);

    AllocationCounter allocations;
    // The time changes every block, from 0.1 s to 1.09 s, so gliding must not allocate either.
    for (int block = 0; block < 100; ++block)
        delay.process (wet.left.data(), wet.right.data(), 512, 0.1f + 0.01f * block, 0.7f, 0.5f);
    EXPECT_EQ (allocations.count(), 0);
}

// ---- driven by the engine

constexpr int engineBlock = 512;

struct TimeSetting
{
    const char* name;
    int sync;
    float seconds;
    double bpm;
    float expectedSamples;
};

using EngineDelayTime = ::testing::TestWithParam<TimeSetting>;

TEST_P (EngineDelayTime, GlidesToTheTimeTheSettingsAsk)
{
    const auto& c = GetParam();
    nimbra::GrainEngine engine;
    engine.prepare (rate, engineBlock);
    engine.settings.delayMix = 0.5f;
    engine.settings.delaySync = c.sync;
    engine.settings.delayTime = c.seconds;

    // Two seconds of silence in engine blocks at the case's tempo let the glide settle.
    run (engine, Stereo (static_cast<int> (samples (2.0f))), { engineBlock }, { c.bpm, 0.0, false });

    EXPECT_NEAR (engine.delay.currentDelay, c.expectedSamples, 0.01);
}

INSTANTIATE_TEST_SUITE_P (
    Settings, EngineDelayTime,
    ::testing::Values (TimeSetting { "delay_time", 0, 0.02f, 120.0, 960.0f },
                       TimeSetting { "delay_time_below_four_samples", 0, 0.00005f, 120.0, 4.0f },
                       TimeSetting { "nan_delay_time", 0, nan, 120.0, 4.0f },
                       TimeSetting { "dotted_eighth_at_120_bpm", 10, 0.35f, 120.0, 0.375f * rate },
                       TimeSetting { "eighth_triplet_at_90_bpm", 8, 0.35f, 90.0, 2.0f / 9.0f * rate },
                       TimeSetting { "dotted_quarter_at_100_bpm", 9, 0.35f, 100.0, 0.9f * rate },
                       TimeSetting { "bar_at_60_bpm_held_to_four_seconds", 1, 0.35f, 60.0, 4.0f * rate }),
    [] (const auto& info) { return std::string (info.param.name); });

using EnginePausedDelay = ::testing::TestWithParam<float>;

TEST_P (EnginePausedDelay, LinesStandStillWhileTheMixIsAtMostOneThousandth)
{
    nimbra::GrainEngine engine;
    engine.prepare (rate, engineBlock);
    engine.settings.delayMix = 0.5f;
    engine.settings.delayTime = 0.1f;
    engine.settings.delayFeedback = 0.6f;
    // 1.5 s of noise, so grains have passed through the delay and filled its lines.
    run (engine, noise (static_cast<int> (samples (1.5f)), 1, 0.5f));
    ASSERT_GT (peak (engine.delay.lineA.buf), 0.0f) << "the grains should have reached the delay";

    // A full copy of the delay state to compare against.
    const PingPongDelay before = engine.delay;
    engine.settings.delayMix = GetParam();
    // A new time while paused must not move the glide either.
    engine.settings.delayTime = 0.5f;
    run (engine, noise (static_cast<int> (samples (0.5f)), 7, 0.5f));

    EXPECT_EQ (engine.delay.lineA.buf, before.lineA.buf);
    EXPECT_EQ (engine.delay.lineB.buf, before.lineB.buf);
    EXPECT_EQ (engine.delay.lineA.writeIndex, before.lineA.writeIndex);
    EXPECT_EQ (engine.delay.lineB.writeIndex, before.lineB.writeIndex);
    EXPECT_EQ (engine.delay.currentDelay, before.currentDelay);
}

// 0.001 sits on the boundary; zero, negative and NaN mixes must pause as well.
INSTANTIATE_TEST_SUITE_P (Mixes, EnginePausedDelay, ::testing::Values (0.001f, 0.0f, -0.5f, nan));

} // namespace
