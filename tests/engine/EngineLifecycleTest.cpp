// Construction, prepare and the shared building blocks the engine is made of.

#include "Divisions.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace nimbra;
using namespace nimbra::test;

namespace
{
// Gives true for an empty vector as well, because std::all_of over no elements is true.
bool allZero (const std::vector<float>& x)
{
    return std::all_of (x.begin(), x.end(), [] (float v) { return v == 0.0f; });
}
} // namespace

// A freshly built engine already publishes usable values through its atomics, so an editor can
// read them before prepare or the first block.
TEST (EngineLifecycle, EditorSeesDefaultsBeforeTheFirstBlock)
{
    GrainEngine engine;
    EXPECT_EQ (engine.settings.buffer.load(), 8.0f);
    EXPECT_FALSE (engine.settings.freeze.load());
    EXPECT_EQ (engine.ringSize.load(), 1);
    EXPECT_EQ (engine.writeIndex.load(), 0);
    EXPECT_EQ (engine.activeGrains.load(), 0);
    EXPECT_EQ (engine.heldCount.load(), 0);
    EXPECT_FALSE (engine.sustainHeld.load());
    // Every snapshot slot reads inactive and every overview bin reads zero until processing fills
    // them.
    for (const auto& s : engine.snapshot)
        EXPECT_EQ (s.active.load(), 0);
    for (const auto& bin : engine.overview)
        EXPECT_EQ (bin.load(), 0.0f);

    // Nothing is allocated before prepare.
    EXPECT_TRUE (engine.ringLeft.empty() && engine.ringRight.empty() && engine.wetLeft.empty());
    // The generator starts from a fixed non-zero seed. Xorshift never leaves zero, and the
    // random-draw tests replay the sequence from this exact state.
    EXPECT_EQ (engine.rngState, 0x7665736Bu); // 'vesk'
    // A value of -1 means that no grid step has been reached yet.
    EXPECT_EQ (engine.lastSyncStep, -1);

    // prepare keeps the settings, so the editor's view does not jump.
    engine.prepare (testRate, testBlock);
    EXPECT_EQ (engine.settings.buffer.load(), 8.0f);
    EXPECT_FALSE (engine.settings.freeze.load());
}

// The expected values follow ring = rate × 16 + 8 and work = max(maxBlock, 32) + 32. For example,
// 48000 Hz gives 768008, and a block of 512 gives 544.
TEST (EngineLifecycle, PrepareSizesRingAndWorkBuffersForTheRate)
{
    struct Case
    {
        double rate;
        int maxBlock;
        int ringSize;
        size_t workSize;
    };
    const Case cases[] = {
        { 48000.0, 512, 768008, 544 },
        { 44100.0, 64, 705608, 96 },
        { 96000.0, 16, 1536008, 64 },  // blocks below 32 still get room for one sub-block
        { 48000.0, 0, 768008, 64 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, block " << c.maxBlock);
        GrainEngine engine;
        engine.prepare (c.rate, c.maxBlock);
        // The rate is stored as a float, so the comparison casts the double case value the same
        // way.
        EXPECT_EQ (engine.sampleRate, static_cast<float> (c.rate));
        EXPECT_EQ (engine.ringSize.load(), c.ringSize);
        EXPECT_EQ (engine.ringLeft.size(), static_cast<size_t> (c.ringSize));
        EXPECT_EQ (engine.ringRight.size(), static_cast<size_t> (c.ringSize));
        // All four work buffers get the same length.
        for (const auto* work : { &engine.wetLeft, &engine.wetRight, &engine.dryLeft, &engine.dryRight })
            EXPECT_EQ (work->size(), c.workSize);
    }
}

// The table must start at exactly 0, end at 1 and never fall. At index 511 it must be about half.
TEST (EngineLifecycle, WindowTableRisesFromZeroToOne)
{
    GrainEngine engine;
    engine.prepare (testRate, testBlock);
    const auto& w = engine.windowTable;
    EXPECT_EQ (w.front(), 0.0f);
    EXPECT_FLOAT_EQ (w.back(), 1.0f);
    EXPECT_NEAR (w[511], 0.5f, 0.002f);
    EXPECT_TRUE (std::is_sorted (w.begin(), w.end()));
}

TEST (EngineLifecycle, SecondPrepareClearsSignalStateButKeepsTheRandomSequence)
{
    GrainEngine engine;
    // The sync setting is set before the first prepare so the test can check that the second
    // prepare keeps it.
    engine.settings.sync = 4;
    engine.prepare (testRate, testBlock);
    engine.heldNotes[0] = { 64, 0.5f };
    engine.heldNotes[1] = { 67, 1.0f };
    engine.heldCount = 2;
    engine.settings.midiMode = 1;
    // MIDI mode 1 with two held notes lets the scheduler start grains during this run.
    run (engine, noise (50000, 1)); // a grid grain starts at 48000 and is still playing
    ASSERT_GT (countActive (engine), 0);
    ASSERT_GE (engine.lastSyncStep, 0);

    engine.sustainHeld = true;
    engine.settings.lfo[0].rate = 3.0f;
    // The generator state and the published grain count are captured here so the effect of the
    // second prepare can be measured against them.
    const std::uint32_t before = engine.rngState;
    const int activeBefore = engine.activeGrains;

    engine.prepare (testRate, testBlock);

    // Ring contents, the write head, the grain slots, the held-note count and the scheduler clocks
    // all return to their starting values.
    EXPECT_TRUE (allZero (engine.ringLeft) && allZero (engine.ringRight));
    EXPECT_EQ (engine.writeIndex.load(), 0);
    EXPECT_EQ (engine.samplesWritten, 0);
    EXPECT_EQ (countActive (engine), 0);
    EXPECT_EQ (engine.heldCount.load(), 0);
    EXPECT_EQ (engine.lastSyncStep, -1);
    EXPECT_EQ (engine.samplesToNextGrain, 0.0);
    EXPECT_EQ (engine.freeClock, 0.0);

    // Kept: the note list's contents, the pedal, the settings and the last published counts.
    EXPECT_EQ (engine.heldNotes[1].note, 67);
    EXPECT_TRUE (engine.sustainHeld.load());
    EXPECT_EQ (engine.settings.sync, 4);
    EXPECT_EQ (engine.settings.lfo[0].rate, 3.0f);
    // activeGrains is only a published count. Prepare leaves it alone, so it keeps the old value
    // even though no slot is active now.
    EXPECT_EQ (engine.activeGrains.load(), activeBefore);

    // The generator runs on: exactly one fresh drift target per LFO, LFO 1 first.
    const std::uint32_t first = xorshift (before), second = xorshift (first);
    EXPECT_EQ (engine.rngState, second);
    EXPECT_EQ (engine.lfoState[0].driftTo, static_cast<float> (static_cast<std::int32_t> (first)) / 2147483648.0f);
    EXPECT_EQ (engine.lfoState[1].driftTo, static_cast<float> (static_cast<std::int32_t> (second)) / 2147483648.0f);
    // Phase, held value and drift start all go back to zero for both LFOs.
    for (const auto& lfo : engine.lfoState)
    {
        EXPECT_EQ (lfo.phase, 0.0);
        EXPECT_EQ (lfo.held, 0.0f);
        EXPECT_EQ (lfo.driftFrom, 0.0f);
    }
}

// Zero, negative, too low, NaN and infinite rates all fall back to 48000 Hz. Processing 4800
// samples afterwards must produce only finite output.
TEST (EngineLifecycle, BadSampleRatesFallBackToAUsableOne)
{
    for (const double rate : { 0.0, -44100.0, 10.0, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity() })
    {
        SCOPED_TRACE (rate);
        GrainEngine engine;
        engine.prepare (rate, testBlock);
        EXPECT_EQ (engine.sampleRate, 48000.0f);
        EXPECT_TRUE (allFinite (run (engine, noise (4800, 3))));
    }
}

TEST (EngineLifecycle, ProcessBeforePrepareIsSilentAndTouchesNothing)
{
    GrainEngine engine;
    Stereo in = noise (256, 9);
    // The output is prefilled with 7 so that a process call that skipped writing would fail the
    // silence check.
    Stereo out (256, 7.0f);
    // With no prepare, process must zero the output, allocate nothing and leave the head and the
    // generator untouched.
    engine.process (in.left.data(), in.right.data(), out.left.data(), out.right.data(), 256, {});
    EXPECT_TRUE (allZero (out.left) && allZero (out.right));
    EXPECT_TRUE (engine.ringLeft.empty() && engine.wetLeft.empty());
    EXPECT_EQ (engine.writeIndex.load(), 0);
    EXPECT_EQ (engine.rngState, 0x7665736Bu);
}

// The test replays the generator step by step alongside the engine. Each call to randomUnit or
// randomSigned must advance it exactly one xorshift step.
TEST (EngineLifecycle, RandomDrawsFollowTheGeneratorInTheirRanges)
{
    GrainEngine engine;
    std::uint32_t state = engine.rngState;
    for (int i = 0; i < 10000; ++i)
    {
        state = xorshift (state);
        if (i % 2 == 0)
        {
            const float u = engine.randomUnit();
            // The top 24 bits divided by 2^24 give the unit value. The largest input, 16777215,
            // yields just under 1, so 1 is never reached.
            EXPECT_EQ (u, static_cast<float> (state >> 8) / 16777216.0f);
            ASSERT_TRUE (u >= 0.0f && u < 1.0f);
        }
        else
        {
            const float s = engine.randomSigned();
            ASSERT_TRUE (s >= -1.0f && s < 1.0f);
        }
        ASSERT_EQ (engine.rngState, state);
    }
}

TEST (DivisionTable, HoldsStandardNoteLengthsInBeats)
{
    // Row 0 is zero beats (Off). Rows 7 and 8 are triplets, at 2/3 of the straight value, and rows
    // 9 and 10 are dotted, at 3/2.
    const double expected[11] = { 0.0, 4.0, 2.0, 1.0, 0.5, 0.25, 0.125, 2.0 / 3.0, 1.0 / 3.0, 1.5, 0.75 };
    for (int i = 0; i < 11; ++i)
        EXPECT_DOUBLE_EQ (divisionBeats[i], expected[i]) << "row " << i;

    // An index past the table reads its last row. A negative index gives 0.
    EXPECT_EQ (divisionLength (14), divisionBeats[10]);
    EXPECT_EQ (divisionLength (-3), 0.0);
}

TEST (DspBlocks, SoftClipStaysWithinUnity)
{
    // Huge values, infinity and NaN of either sign must all come out finite and within [-1, 1].
    for (const float x : { 0.0f, 0.3f, 1.0f, 4.97f, 5.0f, 100.0f, 3.0e38f, std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN() })
    {
        for (const float sign : { 1.0f, -1.0f })
        {
            const float y = softClip (sign * x);
            EXPECT_TRUE (std::isfinite (y) && std::abs (y) <= 1.0f) << sign * x;
        }
    }
    // For small inputs the clip follows tanh closely. Very large inputs settle at 1.
    EXPECT_NEAR (softClip (0.1f), std::tanh (0.1f), 1e-6f);
    EXPECT_NEAR (softClip (1000.0f), 1.0f, 1e-3f);
}

TEST (DspBlocks, PadeTanFollowsTanBelowTheNyquistLimit)
{
    // The tolerance is 0.1% of tan(x) plus a small absolute floor, so the check at x = 0 is
    // meaningful.
    for (float x = 0.0f; x <= 0.45f * pi; x += 0.01f)
        EXPECT_NEAR (padeTan (x), std::tan (x), 1e-3f * std::tan (x) + 1e-6f) << x;
}

TEST (DspBlocks, OnePoleSplitsIntoLowAndHighBands)
{
    // Two separate instances are needed because each filter keeps its own state while sharing one
    // coefficient.
    OnePole lowPass, highPass;
    lowPass.g = highPass.g = onePoleCoefficient (100.0f, 48000.0f);
    // Both outputs start away from their expected values, so a loop that never ran would fail.
    float low = 0.0f, high = 1.0f;
    for (int k = 0; k < 48000; ++k)
    {
        low = lowPass.lowPass (0.5f);
        high = highPass.highPass (0.5f);
    }
    EXPECT_NEAR (low, 0.5f, 1e-4f);  // DC passes the low-pass
    EXPECT_NEAR (high, 0.0f, 1e-4f); // and not the high-pass
}

// One second of a constant 0.25 input must settle to near zero. The output starts at 1 so that an
// unchanged value fails the check.
TEST (DspBlocks, DcBlockerRemovesAnOffset)
{
    DcBlocker blocker;
    blocker.pole = std::exp (-157.079636f / 48000.0f);
    float y = 1.0f;
    for (int k = 0; k < 48000; ++k)
        y = blocker.process (0.25f);
    EXPECT_NEAR (y, 0.0f, 1e-4f);
}

TEST (DelayLine, ReadsFractionalDelaysBehindTheWriteIndex)
{
    DelayLine line;
    // Eight writes into a length-8 line fill it with 1 to 8 and wrap the write index back to 0.
    line.reset (8);
    for (int k = 0; k < 8; ++k)
        line.write (static_cast<float> (k + 1)); // 1..8, write index back at 0

    struct Case
    {
        float delay;
        float expected;
    };
    // A delay d reads d samples behind index 0. Delay 3 reads index 5, which holds 6. Delay 2.5
    // blends index 5 and index 6, giving 6.5. Delay 0.5 blends index 7, which holds 8, with index
    // 0, which holds 1, giving 4.5.
    const Case cases[] = {
        { 1.0f, 8.0f },
        { 3.0f, 6.0f },
        { 2.5f, 6.5f },
        { 0.5f, 4.5f },  // between the last sample and index 0
        { 8.0f, 1.0f },
        { 17.0f, 8.0f }, // more than the length wraps again
        { 1.0e-8f, 1.0f }, // a position rounding onto the end reads index 0
        { std::numeric_limits<float>::quiet_NaN(), 1.0f },
        { std::numeric_limits<float>::infinity(), 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (line.readFractional (c.delay), c.expected) << "delay " << c.delay;

    // Clear silences the contents and resets the write index, so even a fractional read returns 0.
    line.clear();
    EXPECT_EQ (line.writeIndex, 0);
    EXPECT_EQ (line.readFractional (2.5f), 0.0f);
}

// A line that was never reset has no storage. Reads return 0 instead of indexing into it.
TEST (DelayLine, EmptyLineReadsSilence)
{
    const DelayLine line;
    EXPECT_EQ (line.readFractional (0.0f), 0.0f);
    EXPECT_EQ (line.readFractional (10.5f), 0.0f);
}
