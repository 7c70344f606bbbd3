// One grain voice: reading the ring between samples, moving through it, its envelope, width and pan.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

using namespace nimbra;
using namespace nimbra::test;

namespace
{
/** The standard Catmull-Rom spline through b and c at t, with a and d as outer neighbours. */
float catmullRom (float a, float b, float c, float d, float t)
{
    // Passes through b at t = 0 and through c at t = 1; the voice's output between ring samples is
    // checked against it.
    return 0.5f * (2.0f * b + (c - a) * t + (2.0f * a - 5.0f * b + 4.0f * c - d) * t * t
                   + (3.0f * b - a - 3.0f * c + d) * t * t * t);
}

/** A frozen engine with the scheduler stopped, so only grains placed by hand sound, read
    from a ring that stays as the test wrote it. */
class Voice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Mix 1 leaves only the grains in the output. Freeze stops the input from overwriting the
        // ring, so samples written by a test stay put.
        engine.settings.mix = 1.0f;
        engine.prepare (testRate, testBlock);
        stopScheduler (engine);
        engine.settings.freeze = true;
        size = engine.ringSize;
    }

    /** A grain at the flat top of its envelope with unit gains, so it plays the ring as it is. */
    Grain& placeGrain (double readPos, double increment = 1.0)
    {
        Grain& g = engine.grains[0];
        // Resetting the whole slot first clears fields left by an earlier case, such as width or
        // level.
        g = Grain {};
        g.active = 1;
        g.reversed = increment < 0.0;
        g.readPos = readPos;
        g.increment = increment;
        g.length = 1000;
        // Age 500 of 1000 with the peak at 0.5 and a fade share of 0.01 puts the grain at full
        // envelope gain, so only the ring, level and gains shape its output.
        g.age = 500;
        g.envPeak = 0.5f;
        g.fadeShare = 0.01f;
        g.gainL = g.gainR = 1.0f;
        return g;
    }

    /** Plays one sample and undoes the tone filters, which start from rest, to get the grain sum. */
    std::pair<float, float> playOneSample()
    {
        for (auto* filter : { &engine.lowCutLeft, &engine.lowCutRight, &engine.highCutLeft, &engine.highCutRight })
            filter->s = 0.0f;
        const float in = 0.0f;
        float outL = 0.0f, outR = 0.0f;
        engine.process (&in, &in, &outL, &outR, 1, {});
        // Only the left filters' coefficients are used, so this relies on the right filters
        // sharing them.
        const float filterGain = (1.0f - engine.lowCutLeft.g) * engine.highCutLeft.g;
        return { outL / filterGain, outR / filterGain };
    }

    /** The gain of every sample a grain plays, until it ends. */
    std::vector<float> playToTheEnd (const Grain& g)
    {
        std::vector<float> gain;
        // Stops when the voice deactivates the grain, so the vector's size is the number of
        // samples played, and each entry is the envelope gain after that sample.
        while (g.active)
        {
            playOneSample();
            gain.push_back (g.uiEnvLevel);
        }
        return gain;
    }

    // Adding the ring size first lets indices from -size upward wrap, for example -1 to the last
    // sample.
    float& left (int i) { return engine.ringLeft[static_cast<size_t> ((i + size) % size)]; }
    float& right (int i) { return engine.ringRight[static_cast<size_t> ((i + size) % size)]; }

    GrainEngine engine;
    int size = 0;
};

constexpr float tolerance = 2e-6f;
} // namespace

TEST_F (Voice, InterpolatesBetweenRingSamplesAcrossTheRingStart)
{
    const float l[] = { 0.3f, -0.2f, 0.9f, 0.4f }, r[] = { -0.5f, 0.1f, 0.2f, -0.7f };
    for (int j = 0; j < 4; ++j)
    {
        // The four points sit at the last ring index and at indices 0, 1 and 2, so reading between
        // 0 and 1 needs a neighbour from the far end of the ring.
        left (j - 1) = l[j];
        right (j - 1) = r[j];
    }
    for (const double readPos : { 0.0, 0.25, 0.5, 0.75, 0.999 })
    {
        SCOPED_TRACE (readPos);
        placeGrain (readPos);
        const auto [sumL, sumR] = playOneSample();
        const auto t = static_cast<float> (readPos);
        EXPECT_NEAR (sumL, catmullRom (l[0], l[1], l[2], l[3], t), tolerance);
        EXPECT_NEAR (sumR, catmullRom (r[0], r[1], r[2], r[3], t), tolerance);
    }

    // Half-way is the classic (-a + 9b + 9c - d) / 16.
    placeGrain (0.5);
    // At t = 0.5 the spline's terms add up to exactly this weighting.
    EXPECT_NEAR (playOneSample().first, (-l[0] + 9.0f * l[1] + 9.0f * l[2] - l[3]) / 16.0f, tolerance);
}

TEST_F (Voice, ReproducesAStraightLineExactlyBetweenItsPoints)
{
    // A line through indices 95 to 109 covers every neighbour used between 100 and 105, so the
    // spline must give the line itself, for example 0.04875 at 104.875.
    for (int j = 95; j < 110; ++j)
        left (j) = right (j) = 0.01f * static_cast<float> (j - 100);
    for (const double readPos : { 100.0, 100.3, 101.5, 104.875 })
    {
        placeGrain (readPos);
        EXPECT_NEAR (playOneSample().first, static_cast<float> ((readPos - 100.0) * 0.01), tolerance) << readPos;
    }
}

TEST_F (Voice, StepsThroughTheRingAndWrapsAtBothEnds)
{
    struct Case
    {
        double readPos, increment, next;
    };
    const double n = size;
    // The cases wrap past both ends: n - 0.25 + 1 gives 0.75, and 0.25 - 1 gives n - 0.75. In the
    // last case the step leaves about -1e-14; adding n rounds to n itself, which must become index
    // 0.
    const Case cases[] = {
        { 10.0, 1.0, 11.0 },
        { 10.0, 0.5, 10.5 },
        { n - 0.25, 1.0, 0.75 },
        { n - 0.5, 2.0, 1.5 },
        { 1.5, -1.0, 0.5 },
        { 0.25, -1.0, n - 0.75 },
        { 0.5, -0.5 - 1e-14, 0.0 }, // a tiny negative result rounds onto the end: index 0
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.readPos << " + " << c.increment);
        Grain& g = placeGrain (c.readPos, c.increment);
        playOneSample();
        EXPECT_DOUBLE_EQ (g.readPos, c.next);
        EXPECT_TRUE (g.readPos >= 0.0 && g.readPos < n);
    }
}

TEST_F (Voice, AStepThatIsNotANumberKeepsTheGrainInsideTheRing)
{
    left (100) = right (100) = 0.5f;
    Grain& g = placeGrain (100.0, std::numeric_limits<double>::quiet_NaN());
    // The first sample still reads at 100, before the NaN step has moved the position.
    EXPECT_NEAR (playOneSample().first, 0.5f, tolerance);
    // Forty more samples check that the position stays inside the ring and the output stays finite
    // after the NaN step.
    for (int step = 0; step < 40; ++step)
    {
        const auto [l, r] = playOneSample();
        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << "step " << step;
        ASSERT_TRUE (g.readPos >= 0.0 && g.readPos < size) << "step " << step;
    }
}

TEST_F (Voice, ReversedGrainContinuesFromTheRingEnd)
{
    for (int j = -3; j < 3; ++j)
        left (j) = right (j) = 0.1f * static_cast<float> (j + 4) * (j % 2 == 0 ? 1.0f : -1.0f);

    Grain& g = placeGrain (1.5, -1.0);
    const float expected[] = {
        catmullRom (left (0), left (1), left (2), left (3), 0.5f),
        catmullRom (left (-1), left (0), left (1), left (2), 0.5f),
        catmullRom (left (-2), left (-1), left (0), left (1), 0.5f), // between the last sample and index 0
        catmullRom (left (-3), left (-2), left (-1), left (0), 0.5f),
    };
    // The position after each step: 1.5 steps to 0.5, then wraps to size - 0.5, so the third
    // sample is read between the ring's last sample and index 0.
    const double positions[] = { 0.5, size - 0.5, size - 1.5, size - 2.5 };
    for (int step = 0; step < 4; ++step)
    {
        EXPECT_NEAR (playOneSample().first, expected[step], tolerance) << "step " << step;
        EXPECT_DOUBLE_EQ (g.readPos, positions[step]) << "step " << step;
    }
}

TEST_F (Voice, ShapeOneWithoutSkewReachesFullGainOnlyHalfWay)
{
    engine.settings.shape = 1.0f;
    engine.settings.skew = 0.0f;
    Grain* g = spawnOne (engine, true);
    ASSERT_NE (g, nullptr);
    // Overriding the spawned length to 1000 samples puts the envelope's top at sample 500 and
    // gives a known number of samples to record.
    g->length = 1000;
    g->level = 1.0f;

    const auto gain = playToTheEnd (*g);

    ASSERT_EQ (gain.size(), 1000u);
    EXPECT_EQ (gain[0], 0.0f);
    EXPECT_EQ (gain[500], 1.0f);
    for (size_t k = 0; k < gain.size(); ++k)
        if (k != 500)
            ASSERT_LT (gain[k], 1.0f) << k;
    // The gain must rise through sample 500 and fall after it, and only that sample may reach
    // exactly 1.
    EXPECT_TRUE (std::is_sorted (gain.begin(), gain.begin() + 501));
    EXPECT_TRUE (std::is_sorted (gain.rbegin(), gain.rbegin() + 500));
    EXPECT_NEAR (gain[250], 0.5f, 0.01f); // the half-Hann curve is half-way at a quarter
}

TEST_F (Voice, SkewMovesThePeakAndShapeZeroGivesAFlatTop)
{
    struct Case
    {
        float skew, shape;
        int peakSample;
        bool flatTop;
    };
    const Case cases[] = {
        { 1.0f, 1.0f, 950, false },
        { -1.0f, 1.0f, 50, false },
        // The shortest fade share, 0.002 * rate / length, leaves 48 samples of fade on each side of a 1 s grain.
        { 0.0f, 0.0f, 500, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "skew " << c.skew << ", shape " << c.shape);
        engine.settings.shape = c.shape;
        engine.settings.skew = c.skew;
        // Shape 0 uses a 1 s grain of 48000 samples, so the 2 ms fade floor is 96 samples, 48 each
        // side. The other cases keep their 1000-sample override.
        engine.settings.size = c.shape == 0.0f ? 1000.0f : 120.0f;
        Grain* g = spawnOne (engine, true);
        ASSERT_NE (g, nullptr);
        if (c.shape != 0.0f)
            g->length = 1000;
        g->level = 1.0f;

        const auto gain = playToTheEnd (*g);
        const auto loudest = std::max_element (gain.begin(), gain.end());
        if (c.flatTop)
        {
            const auto full = std::count (gain.begin(), gain.end(), 1.0f);
            // The count of samples at exactly full gain is the length less both 48-sample fades,
            // with 2 samples of slack.
            EXPECT_NEAR (static_cast<int> (full), static_cast<int> (gain.size()) - 2 * 48, 2);
            EXPECT_LT (gain[46], 1.0f);
            EXPECT_EQ (gain[50], 1.0f);
        }
        else
        {
            EXPECT_NEAR (static_cast<int> (loudest - gain.begin()), c.peakSample, 1);
            EXPECT_GT (*loudest, 0.999f);
        }
    }
}

TEST_F (Voice, WidthAndPanShapeTheStereoImage)
{
    left (10) = 0.8f;
    right (10) = 0.2f;
    struct Case
    {
        float width, gainL, gainR;
        float expectedL, expectedR;
    };
    // With 0.8 and 0.2 in the ring, mid is 0.5 and side is 0.3; each side is the level × (mid ±
    // width × side), so width 2 gives 0.5 × (0.5 - 0.6) = -0.05 on the right.
    const Case cases[] = {
        { 0.0f, 1.0f, 1.0f, 0.25f, 0.25f }, // mono: the mean of both channels, times the level
        { 1.0f, 1.0f, 1.0f, 0.4f, 0.1f },   // as recorded
        { 2.0f, 1.0f, 1.0f, 0.55f, -0.05f }, // side doubled
        { 1.0f, std::sqrt (2.0f), 0.0f, 0.4f * std::sqrt (2.0f), 0.0f }, // hard left
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        Grain& g = placeGrain (10.0);
        g.level = 0.5f;
        g.width = c.width;
        g.gainL = c.gainL;
        g.gainR = c.gainR;
        const auto [sumL, sumR] = playOneSample();
        EXPECT_NEAR (sumL, c.expectedL, tolerance);
        EXPECT_NEAR (sumR, c.expectedR, tolerance);
    }
}

TEST_F (Voice, SixteenSampleGrainPlaysSixteenSamples)
{
    Grain& g = placeGrain (100.0);
    g.length = 16;
    // Age 0 of a 16-sample grain; the grain must stay active through sample 15 and be freed when
    // the 16th is played.
    g.age = 0;

    int played = 0;
    for (int k = 0; k < 20; ++k)
    {
        const bool wasActive = g.active != 0;
        playOneSample();
        played += wasActive ? 1 : 0;
        EXPECT_EQ (g.active != 0, k < 15) << "after sample " << k;
    }
    EXPECT_EQ (played, 16);
    EXPECT_EQ (g.age, 16);
    // Sixteen unit steps from 100, and the engine's count of active grains must fall back to 0
    // when the grain ends.
    EXPECT_DOUBLE_EQ (g.readPos, 116.0);
    EXPECT_EQ (engine.activeGrains.load(), 0);
}

TEST_F (Voice, SumsEveryActiveGrain)
{
    left (10) = right (10) = 0.5f;
    left (20) = right (20) = 0.25f;
    placeGrain (10.0);
    Grain& second = engine.grains[5];
    // The copy shares grain 0's envelope and gains and differs only in where it reads, so the sum
    // is 0.5 + 0.25.
    second = engine.grains[0];
    second.readPos = 20.0;
    engine.grains[3] = engine.grains[0];
    engine.grains[3].active = 0; // inactive slots are skipped
    EXPECT_NEAR (playOneSample().first, 0.75f, tolerance);
}
