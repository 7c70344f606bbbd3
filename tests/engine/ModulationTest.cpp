// The two LFOs: their shapes, rates, random values, and what they do to each target.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace nimbra;
using namespace nimbra::test;

namespace
{
// The values follow the integer codes the LFO settings use: sine is 0 through step at 4, and off
// is 0 through feedback at 9.
enum Shape { sine, triangle, ramp, drift, step };
enum Target { off, position, spray, size, density, pitch, pan, tone, mix, feedback };

// This is the same signed conversion prepare uses for drift targets: the bits are reinterpreted as
// int32 and divided by 2^31.
float signedFrom (std::uint32_t state)
{
    return static_cast<float> (static_cast<std::int32_t> (state)) / 2147483648.0f;
}

class Modulation : public ::testing::Test
{
protected:
    // Feedback starts at 0.9 so the feedback target has room to move both ways. Zero rates stop
    // the phases from moving unless a test sets a rate.
    void SetUp() override
    {
        auto& s = engine.settings;
        s.feedback = 0.9f;
        s.lfo[0].rate = s.lfo[1].rate = 0.0f;
        engine.prepare (testRate, testBlock);
    }

    // Writing the phase directly lets a test read a shape at a chosen point in its cycle.
    void setLfo (int index, int shape, int target, float amount, double phase = 0.0)
    {
        engine.settings.lfo[index].shape = shape;
        engine.settings.lfo[index].target = target;
        engine.settings.lfo[index].amount = amount;
        engine.lfoState[index].phase = phase;
    }

    GrainEngine engine;
};
} // namespace

// With pitch as the target and amount 1, the result is 12 semitones times the shape value. Ramp
// falls from +1 to 0 by half cycle. Drift glides from 0.2 to 0.6. Step holds -0.3 whatever the
// phase.
TEST_F (Modulation, ShapesFollowTheirCycle)
{
    struct Case
    {
        int shape;
        double phase;
        float value;
    };
    const Case cases[] = {
        { sine, 0.0, 0.0f },   { sine, 0.25, 1.0f },     { sine, 0.75, -1.0f },
        { triangle, 0.0, -1.0f }, { triangle, 0.25, 0.0f }, { triangle, 0.5, 1.0f },
        { ramp, 0.0, 1.0f },   { ramp, 0.25, 0.5f },     { ramp, 0.5, 0.0f },
        { drift, 0.0, 0.2f },  { drift, 0.5, 0.4f },     { drift, 0.999999, 0.6f },
        { step, 0.0, -0.3f },  { step, 0.7, -0.3f },
        { 11, 0.25, 1.0f }, // an unknown shape is a sine
    };
    // Fixed drift endpoints and a fixed held value make the drift and step cases deterministic.
    engine.lfoState[0].driftFrom = 0.2f;
    engine.lfoState[0].driftTo = 0.6f;
    engine.lfoState[0].held = -0.3f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "shape " << c.shape << " at " << c.phase);
        setLfo (0, c.shape, pitch, 1.0f, c.phase);
        // A time step of 0 reads the shape without advancing the phase.
        EXPECT_NEAR (engine.applyModulation (120.0, 0.0f).pitch, 12.0f * c.value, 1e-4f);
    }
}

// Amount +0 on one LFO and -0 on the other must leave every field bit-identical. This holds for
// every shape and for every target, including the out-of-range code 10.
TEST_F (Modulation, AmountZeroLeavesEverySettingExact)
{
    auto& s = engine.settings;
    s.position = 1.37f;
    s.spray = 0.41f;
    s.size = 333.3f;
    s.density = 12.7f;
    s.pitch = -3.3f;
    s.pan = 0.77f;
    s.lowCut = 123.4f;
    s.highCut = 4567.8f;
    s.mix = 0.61f;
    s.feedback = 0.43f;
    for (int target = 0; target <= 10; ++target)
    {
        for (int shape = 0; shape <= 4; ++shape)
        {
            SCOPED_TRACE (testing::Message() << "target " << target << ", shape " << shape);
            setLfo (0, shape, target, 0.0f, 0.37);
            setLfo (1, shape, target, -0.0f, 0.81);
            const ModulatedSettings m = engine.applyModulation (120.0, 0.0f);
            EXPECT_EQ (m.position, s.position);
            EXPECT_EQ (m.spray, s.spray);
            EXPECT_EQ (m.size, s.size);
            EXPECT_EQ (m.density, s.density);
            EXPECT_EQ (m.pitch, s.pitch);
            EXPECT_EQ (m.pan, s.pan);
            EXPECT_EQ (m.lowCut, s.lowCut);
            EXPECT_EQ (m.highCut, s.highCut);
            EXPECT_EQ (m.mix, s.mix);
            EXPECT_EQ (m.feedback, s.feedback);
        }
    }
}

TEST_F (Modulation, PositionTargetReadsTheBufferWithinItsRange)
{
    // A bad Buffer must not spill into Position: at amount 0 it stays exact, otherwise it moves
    // by at most half of the 16-second limit.
    setLfo (0, 2, 1, 0.0f, 0.0); // Ramp starts at +1
    // At phase 0 the ramp gives +1, so amount 1 is the largest upward push. Even a NaN, infinite
    // or huge Buffer may move Position by at most 8.
    const float badBuffers[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1.0e9f };
    for (const float buffer : badBuffers)
    {
        engine.settings.buffer = buffer;
        engine.settings.lfo[0].amount = 0.0f;
        EXPECT_EQ (engine.applyModulation (120.0, 0.0f).position, engine.settings.position) << buffer;
        engine.settings.lfo[0].amount = 1.0f;
        EXPECT_LE (engine.applyModulation (120.0, 0.0f).position, engine.settings.position + 8.0f) << buffer;
    }
}

TEST_F (Modulation, EachTargetMovesItsSetting)
{
    struct Case
    {
        const char* name;
        int target;
        float amount;
        // The member pointer picks which modulated field each case checks.
        float ModulatedSettings::*field;
        float expected;
    };
    // Ramp at phase 0 is +1, so the applied value equals the amount.
    const Case cases[] = {
        { "Position by up to half the Buffer", position, 0.5f, &ModulatedSettings::position, 0.3f + 2.0f },
        { "Spray scaled up", spray, 0.5f, &ModulatedSettings::spray, 0.3f },
        { "Spray scaled to nothing", spray, -1.0f, &ModulatedSettings::spray, 0.0f },
        { "Size up an octave", size, 0.5f, &ModulatedSettings::size, 240.0f },
        { "Size down two octaves", size, -1.0f, &ModulatedSettings::size, 30.0f },
        { "Density down an octave", density, -0.5f, &ModulatedSettings::density, 8.0f },
        { "Pitch by up to an octave", pitch, 0.25f, &ModulatedSettings::pitch, 3.0f },
        { "Pan kept within 0..1", pan, 0.8f, &ModulatedSettings::pan, 1.0f },
        { "Tone moves High Cut by three octaves", tone, 1.0f / 3.0f, &ModulatedSettings::highCut, 40000.0f },
        { "Tone moves Low Cut by half as much", tone, 2.0f / 3.0f, &ModulatedSettings::lowCut, 40.0f },
        { "Mix kept within 0..1", mix, -1.0f, &ModulatedSettings::mix, 0.0f },
        { "Feedback kept at most 0.97", feedback, 1.0f, &ModulatedSettings::feedback, 0.97f },
        { "Feedback lowered", feedback, -1.0f, &ModulatedSettings::feedback, 0.4f },
        { "unknown target", 12, 1.0f, &ModulatedSettings::size, 120.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setLfo (0, ramp, c.target, c.amount);
        const ModulatedSettings m = engine.applyModulation (120.0, 0.0f);
        // The tolerance is relative for large values such as 40000 and has a floor of 1e-5 near
        // zero.
        EXPECT_NEAR (m.*c.field, c.expected, 1e-5f * std::max (1.0f, std::abs (c.expected)));
    }
    // The settings themselves never move.
    EXPECT_EQ (engine.settings.size, 120.0f);
    EXPECT_EQ (engine.settings.feedback, 0.9f);
}

TEST_F (Modulation, SecondLfoWorksOnTheFirstOnesResult)
{
    // The first LFO gives 0.5 + 1 = 1.5, which is clamped to 1 before the second LFO acts. If
    // clamping happened only at the end, the result would be 1.0 rather than 0.5.
    setLfo (0, ramp, pan, 1.0f);  // 0.5 + 1, held at 1
    setLfo (1, ramp, pan, -0.5f); // then 1 - 0.5
    EXPECT_FLOAT_EQ (engine.applyModulation (120.0, 0.0f).pan, 0.5f);
}

// Equal and opposite sines on the same rate and phase multiply Size by 2^x and then 2^-x. Over
// 3000 sub-blocks of 32 samples the result must stay at 120.
TEST_F (Modulation, OpposedLfosOnSizeCancel)
{
    for (int index = 0; index < 2; ++index)
    {
        setLfo (index, sine, size, index == 0 ? 0.5f : -0.5f);
        engine.settings.lfo[index].rate = 1.3f;
    }
    for (int block = 0; block < 3000; ++block)
    {
        const float modulated = engine.applyModulation (120.0, 32.0f / 48000.0f).size;
        ASSERT_NEAR (modulated, 120.0f, 120.0f * 1e-5f) << "sub-block " << block;
    }
}

TEST_F (Modulation, SyncedRateTakesOneCyclePerDivision)
{
    struct Case
    {
        int sync;
        double bpm;
        double cyclesPerSecond;
    };
    // Cycles per second are (bpm / 60) / beats in the division. A 1/4 note at 120 BPM gives 2, and
    // a 1/4 triplet (2/3 beat) gives 3. A tempo of 0 is raised to 1 BPM, giving 1/60.
    const Case cases[] = {
        { 3, 120.0, 2.0 },       // 1/4
        { 7, 120.0, 3.0 },       // 1/4 T
        { 8, 120.0, 6.0 },       // 1/8 T
        { 9, 120.0, 4.0 / 3.0 }, // 1/4 D
        { 10, 120.0, 8.0 / 3.0 }, // 1/8 D
        { 1, 120.0, 0.5 },       // 1 bar
        { 3, 60.0, 1.0 },
        { 3, 0.0, 1.0 / 60.0 },  // tempo at least 1 BPM
        { 14, 120.0, 8.0 / 3.0 }, // past the table: its last row
        { 0, 120.0, 0.2 },       // Off: the free rate
    };
    engine.settings.lfo[0].rate = 0.2f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "sync " << c.sync << " at " << c.bpm);
        engine.settings.lfo[0].sync = c.sync;
        engine.lfoState[0].phase = 0.0;
        engine.applyModulation (c.bpm, 0.1f);
        // Over 0.1 s the phase advances by 0.1 times the rate.
        EXPECT_NEAR (engine.lfoState[0].phase, 0.1 * c.cyclesPerSecond, 1e-6);
    }
}

TEST_F (Modulation, QuarterTripletAtOneTwentyRunsThreeCyclesPerSecondInTheEngine)
{
    engine.settings.lfo[0].sync = 7;
    engine.settings.density = 0.0f; // one grain every 20 s: the scheduler draws once, at the start
    engine.settings.densityRand = 0.0f;
    // With no note held in gate mode, the scheduler starts nothing, so after its first draw only
    // the LFO wraps move the generator.
    stopScheduler (engine);
    const std::uint32_t before = engine.rngState;

    runSilence (engine, 48000 * 21 / 2); // 10.5 s: 31 cycle wraps, two draws each

    // At 3 Hz, 10.5 s is 31.5 cycles. That means 31 wraps, two draws each, plus the scheduler's
    // single draw, with the phase ending at 0.5.
    EXPECT_EQ (countDraws (before, engine.rngState), 1 + 2 * 31);
    EXPECT_NEAR (engine.lfoState[0].phase, 0.5, 1e-4);
}

TEST_F (Modulation, EachCycleWrapDrawsOnePairWhateverTheShape)
{
    engine.settings.lfo[0].rate = 1.0f;
    for (int shape = 0; shape <= 4; ++shape)
    {
        SCOPED_TRACE (shape);
        setLfo (0, shape, pitch, 1.0f, 0.0);
        const float oldTarget = engine.lfoState[0].driftTo;
        const std::uint32_t before = engine.rngState;

        // A step of 0.4 s at 1 Hz stays inside the cycle, so nothing is drawn.
        engine.applyModulation (120.0, 0.4f);
        EXPECT_EQ (engine.rngState, before);

        // The phase goes from 0.4 to 3.5. Three cycle ends are crossed, but only one pair is drawn
        // and the phase wraps to 0.5. The first draw becomes held, the old target becomes
        // driftFrom, and the second draw becomes driftTo.
        engine.applyModulation (120.0, 3.1f); // crosses three cycle ends in one step
        EXPECT_EQ (countDraws (before, engine.rngState), 2);
        EXPECT_NEAR (engine.lfoState[0].phase, 0.5, 1e-6);
        EXPECT_EQ (engine.lfoState[0].held, signedFrom (xorshift (before)));
        EXPECT_EQ (engine.lfoState[0].driftFrom, oldTarget);
        EXPECT_EQ (engine.lfoState[0].driftTo, signedFrom (xorshift (xorshift (before))));
    }
}

TEST_F (Modulation, DriftGlidesToANewRandomValueEachCycle)
{
    // At 0.01 Hz one cycle lasts 100 s. Each 1 s step adds 0.01 to the phase, and prepare left
    // driftFrom at 0.
    setLfo (0, drift, pitch, 1.0f);
    engine.settings.lfo[0].rate = 0.01f;
    const float target = engine.lfoState[0].driftTo;
    // A zero target would make the glide impossible to see.
    ASSERT_NE (target, 0.0f);

    for (int second = 1; second <= 99; ++second)
    {
        const float value = engine.applyModulation (120.0, 1.0f).pitch / 12.0f;
        // The glide follows a raised cosine: after 50 s it is exactly half the target.
        const double glide = 0.5 - 0.5 * std::cos (3.14159265358979 * second / 100.0);
        ASSERT_NEAR (value, target * glide, 1e-4) << second << " s";
    }

    // The next cycle starts where this one ends and heads somewhere new.
    engine.applyModulation (120.0, 1.5f);
    EXPECT_EQ (engine.lfoState[0].driftFrom, target);
    EXPECT_NE (engine.lfoState[0].driftTo, target);
    EXPECT_NEAR (engine.applyModulation (120.0, 0.0f).pitch / 12.0f, target, 1e-3);
}
