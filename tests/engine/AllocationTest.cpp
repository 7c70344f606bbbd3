// The audio path must not touch the heap.

#include "AllocationCounter.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace nimbra;
using namespace nimbra::test;

TEST (Allocation, ProcessAllocatesNothingWithinThePreparedBlockSize)
{
    GrainEngine engine;
    makeBusy (engine);
    auto& s = engine.settings;
    engine.prepare (testRate, testBlock);
    // Four seconds at 48000; the eight passes below consume 8 × 1445 = 11560 samples, well inside
    // it.
    const Stereo in = noise (4 * 48000, 90);
    Stereo out = in;
    // A warm-up run before counting, so grains are already playing.
    run (engine, in);

    const int spans[] = { 512, 1, 32, 100, 0, 511, 256, 33 };
    int start = 0;
    // Created only after the warm-up, so only the passes below are counted.
    AllocationCounter counter;
    for (int pass = 0; pass < 8; ++pass)
    {
        // Each pass changes what the processor may change between spans.
        s.sync = pass % 2 == 0 ? 0 : 4;
        s.freeze = pass % 3 == 2;
        s.midiMode = pass % 3;
        engine.heldCount = pass % 4;
        for (const int n : spans)
        {
            const auto at = static_cast<size_t> (start);
            // Spans include 0, 1 and 511, so odd lengths and empty spans are covered along with
            // the setting changes.
            engine.process (&in.left[at], &in.right[at], &out.left[at], &out.right[at], n, { 120.0, pass * 4.0, pass > 3 });
            start += n;
        }
        engine.removeNote (60);
    }
    EXPECT_EQ (counter.count(), 0);
    // Proves grains were actually sounding, so zero allocations is not a trivial result.
    EXPECT_GT (engine.activeGrains.load(), 0);
}

TEST (Allocation, LongerSpanGrowsTheWorkBuffersOnlyOnce)
{
    GrainEngine engine;
    engine.prepare (testRate, 64);
    const Stereo in = noise (3000, 91);
    Stereo out = in;

    AllocationCounter counter;
    engine.process (in.left.data(), in.right.data(), out.left.data(), out.right.data(), 1000, {});
    // 1000 samples against a preparation for 64 must grow the work buffers, so at least one
    // allocation is expected.
    const int growing = counter.count();
    EXPECT_GT (growing, 0);
    EXPECT_EQ (engine.wetLeft.size(), 1000u);

    AllocationCounter again;
    engine.process (in.left.data(), in.right.data(), out.left.data(), out.right.data(), 1000, {});
    // Neither a repeat of 1000 nor a shorter span of 500 may allocate again.
    engine.process (in.left.data(), in.right.data(), out.left.data(), out.right.data(), 500, {});
    EXPECT_EQ (again.count(), 0);
    EXPECT_EQ (engine.wetLeft.size(), 1000u); // never shrinks
    EXPECT_TRUE (allFinite (out));
}
