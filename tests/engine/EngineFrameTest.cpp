// The per-span frame: sub-blocks, tone filters, freeze, bad input, recovery, ducking and the mix.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace nimbra;
using namespace nimbra::test;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

/** An engine playing only its grains (Mix 1), prepared with the usual rate and block size. */
class EngineFrame : public ::testing::Test
{
protected:
    // Mix is set before prepare, so the prepared wet share starts at 1; the Mix glide test relies
    // on this.
    void SetUp() override
    {
        engine.settings.mix = 1.0f;
        engine.prepare (testRate, testBlock);
    }

    GrainEngine engine;
};
} // namespace

TEST (EngineDeterminism, IdenticalEnginesGiveIdenticalOutput)
{
    GrainEngine a, b;
    for (auto* engine : { &a, &b })
    {
        makeBusy (*engine);
        engine->settings.lfo[1].sync = 7;
        engine->prepare (testRate, testBlock);
    }
    const Stereo in = noise (96000, 21);
    // Cuts of 0, 1 and sizes around 32 cross sub-block boundaries in different places; both
    // engines must still agree sample for sample and end in the same RNG state.
    const std::vector<int> cuts { 1, 31, 32, 33, 100, 0, 512, 7, 250 };
    const Stereo outA = run (a, in, cuts), outB = run (b, in, cuts);

    EXPECT_EQ (outA.left, outB.left);
    EXPECT_EQ (outA.right, outB.right);
    EXPECT_EQ (a.rngState, b.rngState);
    EXPECT_GT (a.activeGrains.load(), 0);
}

TEST_F (EngineFrame, SpanIsCutIntoSubBlocksOfThirtyTwoEachWithItsOwnLfoStep)
{
    // An LFO fast enough to wrap in every sub-block draws two numbers per sub-block; the grid
    // scheduler, armed on its first step and never reaching the next, draws none.
    engine.settings.sync = 1;
    engine.settings.lfo[0].rate = 96000.0f;
    engine.settings.lfo[1].rate = 0.0f;

    struct Case
    {
        int span;
        int subBlocks;
    };
    // A span is cut into pieces of at most 32: 100 gives 32, 32, 32, 4, which is 4 sub-blocks; 33
    // gives 2; 512 gives 16.
    for (const Case c : { Case { 100, 4 }, Case { 32, 1 }, Case { 33, 2 }, Case { 1, 1 }, Case { 64, 2 }, Case { 512, 16 } })
    {
        const std::uint32_t before = engine.rngState;
        runSilence (engine, c.span, { c.span });
        // countDraws measures how many RNG steps lie between the two states.
        EXPECT_EQ (countDraws (before, engine.rngState), 2 * c.subBlocks) << "span " << c.span;
    }
}

TEST_F (EngineFrame, ToneFiltersKeepHighCutAboveLowCut)
{
    struct Case
    {
        float lowCut, highCut;
        float usedLow, usedHigh;
    };
    // The used low cut is at least 10 Hz, and the used high cut is at least 1.05 times it (2000 →
    // 2100, 10 → 10.5); both are capped at 21600, 0.45 × 48000, where they may meet.
    const Case cases[] = {
        { 2000.0f, 500.0f, 2000.0f, 2100.0f },
        { 20.0f, 20000.0f, 20.0f, 20000.0f },
        { 5.0f, 20000.0f, 10.0f, 20000.0f },
        { 30000.0f, 30000.0f, 21600.0f, 21600.0f }, // both capped at 0.45 of the rate
        { notANumber, notANumber, 10.0f, 10.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.lowCut << " / " << c.highCut);
        engine.settings.lowCut = c.lowCut;
        engine.settings.highCut = c.highCut;
        // One sub-block is enough for the new cut settings to reach the filter coefficients.
        runSilence (engine, 32);
        EXPECT_FLOAT_EQ (engine.lowCutLeft.g, onePoleCoefficient (c.usedLow, engine.sampleRate));
        EXPECT_FLOAT_EQ (engine.highCutLeft.g, onePoleCoefficient (c.usedHigh, engine.sampleRate));
        // Both channels must use the same coefficients.
        EXPECT_EQ (engine.lowCutRight.g, engine.lowCutLeft.g);
        EXPECT_EQ (engine.highCutRight.g, engine.highCutLeft.g);
    }
}

TEST_F (EngineFrame, RecordsInputIntoTheRing)
{
    const Stereo in = noise (1000, 4);
    run (engine, in);
    // From a fresh prepare, 1000 samples move the head to 1000 without wrapping.
    EXPECT_EQ (engine.writeIndex.load(), 1000);
    EXPECT_EQ (engine.samplesWritten, 1000);
    // Feedback 0: the ring holds the input exactly.
    EXPECT_TRUE (std::equal (in.left.begin(), in.left.end(), engine.ringLeft.begin()));
    EXPECT_TRUE (std::equal (in.right.begin(), in.right.end(), engine.ringRight.begin()));
}

TEST_F (EngineFrame, FreezeStopsRecordingWhileGrainsPlayOn)
{
    for (const bool pedal : { false, true })
    {
        SCOPED_TRACE (pedal ? "sustain pedal" : "Freeze");
        // Re-preparing clears what the previous pass recorded.
        engine.prepare (testRate, testBlock);
        run (engine, noise (48000, 5));

        engine.settings.freeze = ! pedal;
        engine.sustainHeld = pedal;
        // Copies taken after recording and before the held span, so any later write would show up
        // as a difference.
        const auto ringLeft = engine.ringLeft, ringRight = engine.ringRight;
        const int head = engine.writeIndex;
        const auto written = engine.samplesWritten;

        const Stereo out = run (engine, noise (24000, 6, 0.9f));

        EXPECT_EQ (engine.writeIndex.load(), head);
        EXPECT_EQ (engine.samplesWritten, written);
        EXPECT_TRUE (engine.ringLeft == ringLeft && engine.ringRight == ringRight);
        EXPECT_GT (peak (out.left), 0.01f); // Mix 1: this is the grains alone
        EXPECT_GT (engine.activeGrains.load(), 0);

        // Both holds are released so the next pass starts recording.
        engine.settings.freeze = false;
        engine.sustainHeld = false;
    }
}

TEST (EngineInput, NonFiniteSamplesSoundLikeSilence)
{
    for (const float bad : { notANumber, infinity, -infinity })
    {
        SCOPED_TRACE (bad);
        GrainEngine withBad, withSilence;
        // Both engines are warmed with the same noise and a feedback of 0.6, so they differ only
        // in the span compared.
        for (auto* e : { &withBad, &withSilence })
        {
            e->settings.mix = 0.7f;
            e->settings.feedback = 0.6f;
            e->prepare (testRate, testBlock);
            run (*e, noise (24000, 7));
        }

        Stereo dirty = noise (9600, 8), clean = dirty;
        // Every third left sample and every fifth right sample from index 1 are bad in one copy
        // and 0 in the other; equal outputs and rings show a bad sample is treated exactly as 0.
        for (size_t k = 0; k < dirty.left.size(); k += 3)
        {
            dirty.left[k] = bad;
            clean.left[k] = 0.0f;
        }
        for (size_t k = 1; k < dirty.right.size(); k += 5)
        {
            dirty.right[k] = bad;
            clean.right[k] = 0.0f;
        }

        const Stereo outBad = run (withBad, dirty), outClean = run (withSilence, clean);
        EXPECT_EQ (outBad.left, outClean.left);
        EXPECT_EQ (outBad.right, outClean.right);
        EXPECT_TRUE (withBad.ringLeft == withSilence.ringLeft);
    }
}

TEST_F (EngineFrame, BlownUpSpanIsSilencedAndWipesTheSignalState)
{
    engine.settings.feedback = 0.5f;
    engine.settings.delayMix = 0.5f;
    engine.settings.reverbMix = 0.5f;
    run (engine, noise (48000, 10));
    ASSERT_GT (countActive (engine), 0);

    // A corrupted ring makes the grains produce NaN; the delay lines hold old echoes.
    std::fill (engine.ringLeft.begin(), engine.ringLeft.end(), notANumber);
    std::fill (engine.delay.lineA.buf.begin(), engine.delay.lineA.buf.end(), 0.25f);
    std::fill (engine.delay.lineB.buf.begin(), engine.delay.lineB.buf.end(), 0.25f);
    const int head = engine.writeIndex;
    const auto written = engine.samplesWritten;

    const Stereo out = run (engine, noise (256, 11), { 256 });

    EXPECT_EQ (peak (out.left), 0.0f);
    EXPECT_EQ (peak (out.right), 0.0f);
    EXPECT_EQ (peak (engine.ringLeft), 0.0f);
    EXPECT_EQ (peak (engine.ringRight), 0.0f);
    EXPECT_EQ (countActive (engine), 0);
    EXPECT_EQ (engine.activeGrains.load(), 0);
    EXPECT_EQ (peak (engine.delay.lineA.buf), 0.0f);
    EXPECT_EQ (peak (engine.delay.lineB.buf), 0.0f);
    for (const auto* filter : { &engine.lowCutLeft, &engine.lowCutRight, &engine.highCutLeft, &engine.highCutRight })
        EXPECT_EQ (filter->s, 0.0f);
    for (const auto* blocker : { &engine.dcLeft, &engine.dcRight })
        EXPECT_TRUE (blocker->x1 == 0.0f && blocker->y1 == 0.0f);

    // The record head keeps its place.
    EXPECT_EQ (engine.writeIndex.load(), head + 256);
    EXPECT_EQ (engine.samplesWritten, written + 256);

    // The next span starts clean.
    const Stereo next = run (engine, noise (4800, 12));
    EXPECT_TRUE (allFinite (next));
    EXPECT_GT (countActive (engine), 0);
}

TEST (EngineDucking, ScalesTheWetSignalByTheInputLevel)
{
    // A square wave keeps the input envelope at its amplitude; four times that, capped at 1,
    // times Ducking is the share of the wet signal taken away.
    struct Case
    {
        float amplitude, duck;
        float wetGain;
    };
    // Gain is 1 − duck × min(1, 4 × envelope): 0.3 gives 1.2, capped at 1; 0.1 gives 0.4, so
    // Ducking 1 leaves 0.6 and Ducking 0.5 leaves 0.8.
    const Case cases[] = {
        { 0.3f, 1.0f, 0.0f }, { 0.3f, 0.5f, 0.5f }, { 0.3f, 0.0f, 1.0f },
        { 0.1f, 1.0f, 0.6f }, { 0.1f, 0.5f, 0.8f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "input " << c.amplitude << ", Ducking " << c.duck);
        Stereo square (48000);
        for (size_t k = 0; k < square.left.size(); ++k)
            square.left[k] = square.right[k] = (k / 50) % 2 == 0 ? c.amplitude : -c.amplitude;

        GrainEngine ducked, plain;
        for (auto* e : { &ducked, &plain })
        {
            e->settings.mix = 1.0f;
            e->prepare (testRate, testBlock);
            run (*e, square);
        }
        // Set after the warm-up; both engines ran the same input, so their grains match and only
        // the ducking differs.
        ducked.settings.duck = c.duck;
        ASSERT_NEAR (ducked.inputEnvelope, c.amplitude, 1e-4f);

        const Stereo outDucked = run (ducked, square), outPlain = run (plain, square);
        ASSERT_GT (peak (outPlain.left), 0.01f);
        for (size_t k = 0; k < outPlain.left.size(); ++k)
        {
            // The tolerance is relative to each plain sample, so quiet samples are checked as
            // tightly as loud ones.
            ASSERT_NEAR (outDucked.left[k], outPlain.left[k] * c.wetGain, 1e-4f * std::abs (outPlain.left[k])) << k;
            ASSERT_NEAR (outDucked.right[k], outPlain.right[k] * c.wetGain, 1e-4f * std::abs (outPlain.right[k])) << k;
        }
    }
}

TEST_F (EngineFrame, MixGlidesBetweenDryAndWet)
{
    engine.settings.mix = 0.0f;
    // With the scheduler stopped nothing wet sounds, so the output is the constant 0.5 input times
    // the growing dry share.
    stopScheduler (engine);
    const Stereo in (48000, 0.5f);
    const Stereo out = run (engine, in);
    // Prepared at Mix 1, now at 0: the wet share decays with a 30 ms time constant.
    EXPECT_LT (out.left[0], 0.05f);
    // 1440 samples is 30 ms at 48000, one time constant: 0.5 × (1 − e⁻¹) ≈ 0.316.
    EXPECT_NEAR (out.left[1440], 0.5f * (1.0f - std::exp (-1.0f)), 0.01f);
    EXPECT_FLOAT_EQ (out.left.back(), 0.5f);
}

TEST_F (EngineFrame, ZeroSampleSpanOnlyMovesTheClockAndRepublishes)
{
    run (engine, noise (24000, 15));
    // Keeps the last active grain; its slot indexes the published snapshot.
    Grain* grain = nullptr;
    for (auto& g : engine.grains)
        if (g.active)
            grain = &g;
    ASSERT_NE (grain, nullptr);
    const auto slot = static_cast<size_t> (grain - engine.grains.data());

    const auto ring = engine.ringLeft;
    const int head = engine.writeIndex;
    const std::uint32_t rng = engine.rngState;
    const double phase = engine.lfoState[0].phase;
    const float envelope = engine.inputEnvelope;
    // The 7s are sentinels: a zero-sample span must write no output.
    float outL[4] = { 7, 7, 7, 7 }, outR[4] = { 7, 7, 7, 7 };
    const float in[4] = { 1, 1, 1, 1 };

    // The Buffer length changes without any samples, so the republished grain position must use
    // the new 4 s length.
    engine.settings.buffer = 4.0f;
    // A zero-length span with a transport at position 7.5 and its flag set.
    engine.process (in, in, outL, outR, 0, { 120.0, 7.5, true });

    EXPECT_EQ (engine.freeClock, 7.5);
    EXPECT_EQ (engine.writeIndex.load(), head);
    EXPECT_TRUE (engine.ringLeft == ring);
    EXPECT_EQ (engine.rngState, rng);
    EXPECT_EQ (engine.lfoState[0].phase, phase);
    EXPECT_EQ (engine.inputEnvelope, envelope);
    EXPECT_EQ (outL[0], 7.0f);
    EXPECT_EQ (outR[0], 7.0f);
    // The position is the grain's distance behind the head over 4 s of samples.
    EXPECT_FLOAT_EQ (engine.snapshot[slot].position, static_cast<float> (distanceBehindHead (engine, *grain) / (4.0 * testRate)));

    // Stopped, the clock stays where it is.
    engine.process (in, in, outL, outR, 0, {});
    EXPECT_EQ (engine.freeClock, 7.5);
}
