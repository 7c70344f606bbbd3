// What the editor reads: the per-grain snapshot and the peak overview of the recording.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace nimbra;
using namespace nimbra::test;

namespace
{
/** An engine that records but starts grains only when a test spawns them. */
class Snapshot : public ::testing::Test
{
protected:
    // The scheduler is stopped after prepare, so grains start only when a test calls spawnOne.
    void SetUp() override
    {
        makeGrainsPlain (engine.settings);
        engine.prepare (testRate, testBlock);
        stopScheduler (engine);
    }

    // A grain's offset within grains is also its index into snapshot.
    size_t slotOf (const Grain* g) const { return static_cast<size_t> (g - engine.grains.data()); }

    GrainEngine engine;
};

// A plain copy of a snapshot's fields taken at one moment, so later changes to the snapshot can be
// compared with it.
struct Picture
{
    float progress, position, pitch, level, pan;
    std::uint8_t active, reversed;

    explicit Picture (const GrainSnapshot& s)
        : progress (s.progress), position (s.position), pitch (s.pitch), level (s.level), pan (s.pan),
          active (s.active), reversed (s.reversed) {}
};
} // namespace

TEST_F (Snapshot, ForwardGrainKeepsItsPlaceWhileRecordingAndNearsTheHeadWhileFrozen)
{
    // Two seconds of recording let a grain sit a full second behind the head.
    run (engine, noise (96000, 1));
    engine.settings.position = 1.0f;
    engine.settings.size = 1000.0f;
    Grain* g = spawnOne (engine);
    ASSERT_NE (g, nullptr);
    const GrainSnapshot& s = engine.snapshot[slotOf (g)];

    // While recording, the head and a forward grain both advance one sample per sample, so their
    // distance, and with it the position, stays at 0.125.
    for (int span = 0; span < 20; ++span)
    {
        run (engine, noise (512, 2));
        ASSERT_FLOAT_EQ (s.position, 0.125f) << "span " << span; // 1 s of an 8 s Buffer
    }

    engine.settings.freeze = true;
    for (int span = 1; span <= 20; ++span)
    {
        run (engine, noise (512, 3));
        // Frozen, the head stops while the grain advances 512 samples per span, so after span 20
        // the distance is 48000 - 10240 = 37760 samples, a position of about 0.098.
        ASSERT_FLOAT_EQ (s.position, static_cast<float> ((48000.0 - 512.0 * span) / (8.0 * testRate))) << "span " << span;
    }
    EXPECT_EQ (s.active.load(), 1);
    EXPECT_FLOAT_EQ (s.progress, static_cast<float> (g->age) / static_cast<float> (g->length));
}

TEST_F (Snapshot, EndedGrainKeepsItsLastPicture)
{
    run (engine, noise (48000, 4));
    engine.settings.pitch = 5.0f;
    engine.settings.reverse = 1.0f;
    engine.settings.pan = 1.0f;
    Grain* g = spawnOne (engine);
    ASSERT_NE (g, nullptr);
    // Shortening the grain to 300 samples lets it end within a few hundred one-sample runs.
    g->length = 300;
    const GrainSnapshot& s = engine.snapshot[slotOf (g)];

    Picture last (s);
    // Running one sample at a time captures the last picture published while the grain was still
    // active.
    while (g->active)
    {
        run (engine, noise (1, 5));
        if (s.active)
            last = Picture (s);
    }
    EXPECT_EQ (last.reversed, 1);
    EXPECT_EQ (last.pitch, 5.0f);
    EXPECT_NE (last.pan, 0.0f);

    // After the grain ends only the active flag may change; every other field keeps its last
    // published value.
    run (engine, noise (100, 6));
    const Picture now (s);
    EXPECT_EQ (now.active, 0);
    EXPECT_EQ (now.progress, last.progress);
    EXPECT_EQ (now.position, last.position);
    EXPECT_EQ (now.pitch, last.pitch);
    EXPECT_EQ (now.level, last.level);
    EXPECT_EQ (now.pan, last.pan);
    EXPECT_EQ (now.reversed, last.reversed);
}

TEST_F (Snapshot, PositionIsMeasuredInBufferLengths)
{
    struct Case
    {
        float buffer;
        double secondsPerUnit;
    };
    // Buffer lengths outside the range are clamped: 0.1 and NaN are measured against 0.5 s and 20
    // against 16 s, while a buffer of 2 gives 0.25 / 2 = 0.125.
    const Case cases[] = {
        { 8.0f, 8.0 },
        { 2.0f, 2.0 },
        { 0.1f, 0.5 }, // below the range: measured against 0.5 s
        { 20.0f, 16.0 },
        { std::numeric_limits<float>::quiet_NaN(), 0.5 },
    };
    run (engine, noise (48000, 7));
    // Grain 0 is set up by hand so that it sits exactly 12000 samples behind the head.
    Grain& g = engine.grains[0];
    g.active = 1;
    g.length = 100000;
    g.readPos = engine.writeIndex - 12000.0; // a quarter of a second behind the head
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.buffer);
        engine.settings.buffer = c.buffer;
        float unused = 0.0f;
        // A zero-length call publishes the snapshot again for each new buffer length.
        engine.process (&unused, &unused, &unused, &unused, 0, {}); // publishes without moving anything
        EXPECT_FLOAT_EQ (engine.snapshot[0].position, static_cast<float> (0.25 / c.secondsPerUnit));
    }
}

TEST_F (Snapshot, OverviewStoresThePeakOfEachBinOfRecording)
{
    // Integer division: each full bin covers 1500 samples of the ring.
    ASSERT_EQ (engine.ringSize / GrainEngine::overviewBins, 1500);
    Stereo in (3000);
    in.left[700] = 0.7f;
    in.right[800] = -0.9f;
    in.left[2000] = 0.3f;

    // 1499 samples are one short of a full bin; this call records the peaks at 700 and 800.
    engine.process (in.left.data(), in.right.data(), in.left.data(), in.right.data(), 1499, {});
    EXPECT_EQ (engine.overview[0].load(), 0.0f); // not a full bin yet

    run (engine, Stereo (1));
    // The 1500th sample completes bin 0, which stores the largest absolute value over both
    // channels: 0.9 from the right beats 0.7 from the left.
    EXPECT_EQ (engine.overview[0].load(), 0.9f);

    Stereo rest (1500);
    rest.left[500] = 0.3f;
    // rest.left[500] is recorded at ring index 1500 + 500 = 2000, inside bin 1.
    run (engine, rest);
    EXPECT_EQ (engine.overview[1].load(), 0.3f);
    for (int bin = 2; bin < GrainEngine::overviewBins; ++bin)
        ASSERT_EQ (engine.overview[static_cast<size_t> (bin)].load(), 0.0f) << bin;
}

TEST_F (Snapshot, OverviewPutsTheRingsLastSamplesIntoBinZero)
{
    // Starting ten samples before the ring's end makes the recording wrap after ten samples.
    engine.writeIndex = engine.ringSize - 10;
    Stereo in (1500);
    in.left[5] = 0.6f; // recorded at index ringSize - 5, past the 512 full bins
    run (engine, in);
    // The leftover samples past the last full bin are counted in bin 0, so index ringSize - 5
    // lands there and the last bin stays empty.
    EXPECT_EQ (engine.overview[0].load(), 0.6f);
    EXPECT_EQ (engine.overview[GrainEngine::overviewBins - 1].load(), 0.0f);
}

TEST_F (Snapshot, OverviewStandsStillWhileFrozen)
{
    run (engine, noise (48000, 8));
    std::vector<float> before;
    for (const auto& bin : engine.overview)
        before.push_back (bin);
    ASSERT_GT (peak (before), 0.0f);
    const int count = engine.overviewCount;

    // Frozen, nothing is recorded, so neither the bins nor overviewCount may move, even under
    // louder noise.
    engine.settings.freeze = true;
    run (engine, noise (48000, 9, 1.0f));

    for (size_t bin = 0; bin < before.size(); ++bin)
        ASSERT_EQ (engine.overview[bin].load(), before[bin]) << bin;
    EXPECT_EQ (engine.overviewCount, count);
}
