// When grains start: the tempo grid, the free-running clock, Gate mode and the voice limit.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace nimbra;
using namespace nimbra::test;

namespace
{
/** An engine whose grains outlive a 32-sample span, so spawnTimes sees every start. */
class Scheduler : public ::testing::Test
{
protected:
    void SetUp() override
    {
        makeGrainsPlain (engine.settings);
        engine.settings.size = 100.0f;
        engine.prepare (testRate, testBlock);
    }

    GrainEngine engine;
};

struct Spacing
{
    double mean = 0.0, deviation = 0.0;
};

Spacing spacingOf (const std::vector<int>& times)
{
    std::vector<double> gaps;
    for (size_t i = 1; i < times.size(); ++i)
        gaps.push_back (times[i] - times[i - 1]);
    Spacing s;
    s.mean = std::accumulate (gaps.begin(), gaps.end(), 0.0) / static_cast<double> (gaps.size());
    for (const double gap : gaps)
        s.deviation += (gap - s.mean) * (gap - s.mean);
    s.deviation = std::sqrt (s.deviation / static_cast<double> (gaps.size()));
    return s;
}
} // namespace

TEST_F (Scheduler, GridStartsOneGrainPerStepButNoneOnTheFirstStepSeen)
{
    struct Case
    {
        int sync;
        double bpm;
        bool playing;
        int samplesPerStep;
    };
    const Case cases[] = {
        { 4, 120.0, false, 12000 }, // 1/8 on the engine's own clock
        { 4, 120.0, true, 12000 },  // 1/8 on the host's clock
        { 7, 120.0, true, 16000 },  // 1/4 T: two thirds of a beat
        { 10, 120.0, false, 18000 }, // 1/8 D: three quarters of a beat
        { 3, 90.0, true, 32000 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "sync " << c.sync << " at " << c.bpm << (c.playing ? " playing" : " stopped"));
        engine.prepare (testRate, testBlock);
        engine.settings.sync = c.sync;
        const double beatsPerSample = c.bpm / 60.0 / testRate;
        // The host starts on a step boundary (beat 2), which is the step first seen.
        const auto transportAt = [&] (int sample) { return Transport { c.bpm, 2.0 + sample * beatsPerSample, c.playing }; };

        const auto times = spawnTimes (engine, 4 * c.samplesPerStep + 64, transportAt);

        ASSERT_EQ (times.size(), 4u);
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR (times[i], static_cast<int> (i + 1) * c.samplesPerStep, 1) << "grain " << i;
    }
}

TEST_F (Scheduler, GridFiresOnAnyStepChangeIncludingAJumpBack)
{
    engine.settings.sync = 4;
    Stereo span (32);
    const auto processAt = [&] (double beat, int sync) {
        engine.settings.sync = sync;
        const std::uint32_t before = engine.rngState;
        engine.process (span.left.data(), span.right.data(), span.left.data(), span.right.data(), 32, { 120.0, beat, true });
        return countDraws (before, engine.rngState) > 0;
    };

    EXPECT_FALSE (processAt (3.9, 4)); // arms on step 7
    EXPECT_TRUE (processAt (1.1, 4));  // a host loop back to step 2
    EXPECT_FALSE (processAt (1.1 + 32.0 / 24000.0, 4));
    EXPECT_TRUE (processAt (1.15, 3)); // the same clock on a new division: step 1
    EXPECT_EQ (engine.activeGrains.load(), 2);
}

TEST_F (Scheduler, GridPlaysThroughACountInBeforeBeatZero)
{
    engine.settings.sync = 3; // one beat: 24000 samples at 120 BPM
    const double beatsPerSample = 120.0 / 60.0 / testRate;
    // The host plays from two beats before the song's start.
    const auto transportAt = [&] (int sample) { return Transport { 120.0, -2.0 + sample * beatsPerSample, true }; };

    const auto times = spawnTimes (engine, 3 * 24000 + 64, transportAt);

    ASSERT_EQ (times.size(), 3u); // beats -1, 0 and 1; beat -2, the first seen, only arms the grid
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR (times[i], static_cast<int> (i + 1) * 24000, 1) << "grain " << i;
}

TEST_F (Scheduler, ChanceZeroStartsNoGridGrainButStillDrawsOncePerStep)
{
    engine.settings.sync = 4;
    engine.settings.chance = 0.0f;
    const std::uint32_t before = engine.rngState;

    const auto times = spawnTimes (engine, 2 * 48000 + 64);

    EXPECT_TRUE (times.empty());
    EXPECT_EQ (engine.activeGrains.load(), 0);
    EXPECT_EQ (countDraws (before, engine.rngState), 8); // steps 1..8 of 0.25 s each
}

TEST_F (Scheduler, FreeClockStartsAtOnceThenKeepsAnEvenPulse)
{
    engine.settings.density = 16.0f; // 3000 samples apart
    const auto times = spawnTimes (engine, 48000);

    ASSERT_EQ (times.size(), 17u);
    EXPECT_EQ (times[0], 0);
    // The countdown runs out one sample early the first time, then carries over exactly.
    EXPECT_EQ (times[1], 2999);
    for (size_t i = 2; i < times.size(); ++i)
        EXPECT_EQ (times[i] - times[i - 1], 3000) << "grain " << i;
}

TEST_F (Scheduler, FreeClockKeepsTheMeanSpacingAtAnyRandomness)
{
    // Randomness r mixes an even pulse with exponential spacing: the spread of the gaps is about
    // r times their mean, and the mean stays at rate / density.
    for (const double r : { 0.0, 0.5, 1.0 })
    {
        SCOPED_TRACE (r);
        engine.prepare (testRate, testBlock);
        engine.settings.densityRand = static_cast<float> (r);
        engine.settings.density = 100.0f; // 480 samples apart on average
        engine.settings.size = 5.0f;
        engine.settings.voices = 128;

        const Spacing s = spacingOf (spawnTimes (engine, 5 * 48000));

        EXPECT_NEAR (s.mean, 480.0, 480.0 * 0.08);
        EXPECT_NEAR (s.deviation / s.mean, r, 0.12);
    }
}

TEST_F (Scheduler, NoteOnCountdownResetStartsAGrainAtOnce)
{
    engine.settings.density = 0.5f;
    spawnTimes (engine, 4800);
    engine.samplesToNextGrain = 0.0;
    const auto times = spawnTimes (engine, 32);
    ASSERT_EQ (times.size(), 1u);
    EXPECT_EQ (times[0], 0);
}

TEST_F (Scheduler, GateModeWithoutNotesStartsNothingInEitherMode)
{
    for (const int sync : { 0, 4 })
    {
        SCOPED_TRACE (sync == 0 ? "free-running" : "synced");
        engine.prepare (testRate, testBlock);
        engine.settings.sync = sync;
        engine.settings.density = 50.0f;
        stopScheduler (engine);
        const std::uint32_t before = engine.rngState;

        EXPECT_TRUE (spawnTimes (engine, 48000 + 64).empty());
        EXPECT_GT (countDraws (before, engine.rngState), 0); // the interval or step is still used up

        engine.heldNotes[0] = { 60, 1.0f };
        engine.heldCount = 1;
        EXPECT_FALSE (spawnTimes (engine, 24000 + 64).empty());
    }
}

TEST_F (Scheduler, VoiceLimitRefusesSpawnsWithoutDrawing)
{
    struct Case
    {
        int voices;
        int limit;
    };
    for (const Case c : { Case { 8, 8 }, Case { 64, 64 }, Case { 128, 128 }, Case { 0, 1 }, Case { -5, 1 }, Case { 500, 128 } })
    {
        SCOPED_TRACE (c.voices);
        engine.prepare (testRate, testBlock);
        engine.settings.voices = c.voices;
        engine.settings.size = 2000.0f;
        while (spawnOne (engine) != nullptr) {}
        EXPECT_EQ (countActive (engine), c.limit);

        const std::uint32_t before = engine.rngState;
        engine.spawnGrain (unmodulated (engine), false, 8.0 * testRate);
        EXPECT_EQ (engine.rngState, before);
        EXPECT_EQ (countActive (engine), c.limit);
    }
}

TEST_F (Scheduler, DenseCloudNeverExceedsTheVoiceLimit)
{
    engine.settings.voices = 8;
    engine.settings.density = 200.0f;
    engine.settings.size = 500.0f;
    for (int block = 0; block < 100; ++block)
    {
        runSilence (engine, 480, { 480 });
        ASSERT_LE (engine.activeGrains.load(), 8);
    }
    EXPECT_EQ (engine.activeGrains.load(), 8);
}

TEST (HeldNotes, RemoveNoteDropsEveryCopyAndKeepsTheOrder)
{
    GrainEngine engine;
    const int notes[] = { 60, 62, 60, 64, 60 };
    for (int i = 0; i < 5; ++i)
        engine.heldNotes[static_cast<size_t> (i)] = { notes[i], 0.5f };
    engine.heldCount = 5;

    engine.removeNote (60);
    ASSERT_EQ (engine.heldCount.load(), 2);
    EXPECT_EQ (engine.heldNotes[0].note, 62);
    EXPECT_EQ (engine.heldNotes[1].note, 64);

    engine.removeNote (61);
    EXPECT_EQ (engine.heldCount.load(), 2);
    engine.removeNote (62);
    engine.removeNote (64);
    EXPECT_EQ (engine.heldCount.load(), 0);
}
