// Bad settings, transports, inputs and rates: the engine must stay finite, in bounds and bounded.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cctype>
#include <climits>
#include <limits>
#include <ostream>
#include <string>

using namespace nimbra;
using namespace nimbra::test;

namespace
{
// Each setting is fed these five values in turn: NaN, both infinities and both largest finite
// floats.
constexpr float badFloats[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(), FLT_MAX, -FLT_MAX };

/** Plays a recording half, then a frozen half, checking the output and every grain as it goes. */
void expectSoundThroughout (GrainEngine& engine, int samples, const Transport& transport = {})
{
    // out starts as a copy of in, and each process call writes into its own span of it, so the
    // final check covers every sample produced.
    const Stereo in = noise (samples, 77);
    Stereo out = in;
    // These span sizes are cycled in order so large blocks and odd short ones both occur; the last
    // span is cut to the samples that remain.
    const std::vector<int> spans { 512, 100, 7, 33 };
    int start = 0;
    for (size_t cut = 0; start < samples; ++cut)
    {
        // Freeze turns on at the first span starting at or past the midpoint and stays on; with
        // 12000 samples that is the first span starting at 6000 or later.
        if (start >= samples / 2)
            engine.settings.freeze = true;
        const int n = std::min (spans[cut % spans.size()], samples - start);
        engine.process (in.left.data() + start, in.right.data() + start, out.left.data() + start,
                        out.right.data() + start, n, transport);
        start += n;
        // After every span, each active grain must read inside the ring and have a length from 16
        // samples up to two seconds.
        for (const auto& g : engine.grains)
        {
            if (! g.active)
                continue;
            ASSERT_TRUE (g.readPos >= 0.0 && g.readPos < engine.ringSize) << g.readPos;
            ASSERT_TRUE (g.length >= 16 && g.length <= 2 * engine.sampleRate) << g.length;
        }
    }
    // Freeze is switched off again so the caller's engine is left unfrozen.
    engine.settings.freeze = false;
    ASSERT_TRUE (allFinite (out));
}

using FloatSetter = void (*) (GrainEngine&, float);

// A settings field's printable name paired with a function that writes a float into that field.
struct FloatSetting
{
    const char* name;
    FloatSetter set;
};

// #field turns the member expression into its name string, and the captureless lambda converts to
// the plain function pointer FloatSetter.
#define NIMBRA_SETTING(field) FloatSetting { #field, [] (GrainEngine& e, float v) { e.settings.field = v; } }

const FloatSetting floatSettings[] = {
    NIMBRA_SETTING (mix), NIMBRA_SETTING (inGain), NIMBRA_SETTING (outGain), NIMBRA_SETTING (buffer),
    NIMBRA_SETTING (feedback), NIMBRA_SETTING (size), NIMBRA_SETTING (sizeRand), NIMBRA_SETTING (density),
    NIMBRA_SETTING (densityRand), NIMBRA_SETTING (chance), NIMBRA_SETTING (position), NIMBRA_SETTING (spray),
    NIMBRA_SETTING (scan), NIMBRA_SETTING (pitch), NIMBRA_SETTING (fine), NIMBRA_SETTING (pitchRand),
    NIMBRA_SETTING (shimmer), NIMBRA_SETTING (sub), NIMBRA_SETTING (reverse), NIMBRA_SETTING (shape),
    NIMBRA_SETTING (skew), NIMBRA_SETTING (pan), NIMBRA_SETTING (width), NIMBRA_SETTING (lowCut),
    NIMBRA_SETTING (highCut), NIMBRA_SETTING (lfo[0].rate), NIMBRA_SETTING (lfo[0].amount),
    NIMBRA_SETTING (lfo[1].rate), NIMBRA_SETTING (lfo[1].amount), NIMBRA_SETTING (delayTime),
    NIMBRA_SETTING (delayFeedback), NIMBRA_SETTING (delayMix), NIMBRA_SETTING (reverbSize),
    NIMBRA_SETTING (reverbDamping), NIMBRA_SETTING (reverbMix), NIMBRA_SETTING (duck),
};

#undef NIMBRA_SETTING

// gtest finds this by argument-dependent lookup, so a failing parameter is printed as its field
// name.
void PrintTo (const FloatSetting& setting, std::ostream* os)
{
    *os << setting.name;
}

class BadFloatSetting : public ::testing::TestWithParam<FloatSetting>
{
};
} // namespace

// Each bad value gets a new engine that is made busy, prepared and given 9600 samples of noise to
// record before the setting is spoiled, so the value reaches process after a normal start.
TEST_P (BadFloatSetting, KeepsOutputFiniteAndGrainsInTheRing)
{
    for (const float bad : badFloats)
    {
        SCOPED_TRACE (bad);
        GrainEngine engine;
        makeBusy (engine);
        engine.prepare (testRate, testBlock);
        run (engine, noise (9600, 76));

        GetParam().set (engine, bad);
        expectSoundThroughout (engine, 12000);
    }
}

INSTANTIATE_TEST_SUITE_P (EverySetting, BadFloatSetting, ::testing::ValuesIn (floatSettings),
                          [] (const auto& info) {
                              // Names such as lfo[0].rate contain brackets and a dot, which gtest
                              // rejects in test names; every other character becomes an
                              // underscore, giving lfo_0__rate.
                              std::string name = info.param.name;
                              for (auto& ch : name)
                                  if (! std::isalnum (static_cast<unsigned char> (ch)))
                                      ch = '_';
                              return name;
                          });

// Goes through targets 0 to 9 with the shape cycling through 0 to 4, spoiling either the rate or
// the amount of the first LFO before prepare, 80 runs in all.
TEST (BadLfoSetting, NoTargetTurnsABadRateOrAmountIntoBadOutput)
{
    for (int target = 0; target <= 9; ++target)
    {
        for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), FLT_MAX, -FLT_MAX })
        {
            for (const bool amount : { false, true })
            {
                SCOPED_TRACE (testing::Message() << "target " << target << (amount ? ", amount " : ", rate ") << bad);
                GrainEngine engine;
                makeBusy (engine);
                engine.settings.lfo[0].target = target;
                engine.settings.lfo[0].shape = target % 5;
                (amount ? engine.settings.lfo[0].amount : engine.settings.lfo[0].rate) = bad;
                engine.prepare (testRate, testBlock);
                expectSoundThroughout (engine, 4800);
            }
        }
    }
}

TEST (BadIntegerSetting, OutOfRangeChoicesStayHarmless)
{
    using IntSetter = void (*) (GrainEngine&, int);
    // Each entry writes one out-of-range integer; the LFO entries spoil both LFOs at once, and
    // heldCount is written directly instead of through note calls.
    const std::pair<const char*, IntSetter> fields[] = {
        { "sync", [] (GrainEngine& e, int v) { e.settings.sync = v; } },
        { "quant", [] (GrainEngine& e, int v) { e.settings.quant = v; } },
        { "midiMode", [] (GrainEngine& e, int v) { e.settings.midiMode = v; } },
        { "voices", [] (GrainEngine& e, int v) { e.settings.voices = v; } },
        { "delaySync", [] (GrainEngine& e, int v) { e.settings.delaySync = v; } },
        { "lfo sync", [] (GrainEngine& e, int v) { e.settings.lfo[0].sync = e.settings.lfo[1].sync = v; } },
        { "lfo shape", [] (GrainEngine& e, int v) { e.settings.lfo[0].shape = e.settings.lfo[1].shape = v; } },
        { "lfo target", [] (GrainEngine& e, int v) { e.settings.lfo[0].target = e.settings.lfo[1].target = v; } },
        { "heldCount", [] (GrainEngine& e, int v) { e.heldCount = v; } },
    };
    for (const auto& [name, set] : fields)
    {
        for (const int bad : { INT_MIN, -1000, -1, 11, 99, INT_MAX })
        {
            SCOPED_TRACE (testing::Message() << name << " = " << bad);
            GrainEngine engine;
            makeBusy (engine);
            engine.prepare (testRate, testBlock);
            set (engine, bad);
            // The transport plays at 120 BPM from beat 1, so tempo-synced paths run with the bad
            // choice.
            expectSoundThroughout (engine, 4800, { 120.0, 1.0, true });
            // Removing a note that was never added must leave heldCount at zero or above, even
            // where heldCount itself was set to a bad value.
            engine.removeNote (55);
            EXPECT_GE (engine.heldCount.load(), 0);
        }
    }
}

TEST (BadTransport, AnyTempoOrPositionKeepsTheClockUsable)
{
    // Every combination of the eight tempos, six positions and two play states is run, 96 runs of
    // 2400 samples each.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const double tempos[] = { nan, inf, -inf, 0.0, -120.0, 1e-300, 1e300, DBL_MAX };
    const double positions[] = { nan, inf, -inf, -1e18, 1e300, -3.75 };
    for (const double bpm : tempos)
    {
        for (const double ppq : positions)
        {
            for (const bool playing : { false, true })
            {
                SCOPED_TRACE (testing::Message() << bpm << " BPM at " << ppq << (playing ? " playing" : " stopped"));
                GrainEngine engine;
                makeBusy (engine);
                // Nonzero sync choices on the grain clock, the delay and the first LFO make each
                // of them read the bad tempo and position.
                engine.settings.sync = 5;
                engine.settings.delaySync = 9;
                engine.settings.lfo[0].sync = 8;
                engine.prepare (testRate, testBlock);
                expectSoundThroughout (engine, 2400, { bpm, ppq, playing });
            }
        }
    }
}

TEST (BadInput, HugeSamplesAreSilencedRatherThanPassedOn)
{
    GrainEngine engine;
    makeBusy (engine);
    // Raising both gains pushes the huge samples further past the float range.
    engine.settings.inGain = 24.0f;
    engine.settings.outGain = 12.0f;
    engine.prepare (testRate, testBlock);
    // The same engine takes all three values in turn without a new prepare, so whatever one run
    // leaves behind carries into the next.
    for (const float huge : { FLT_MAX, -FLT_MAX, 1e30f })
    {
        SCOPED_TRACE (huge);
        const Stereo out = run (engine, Stereo (4800, huge));
        EXPECT_TRUE (allFinite (out));
        // Noise after the huge block must also come out finite, so no state left by the huge
        // samples keeps producing non-finite output.
        EXPECT_TRUE (allFinite (run (engine, noise (4800, 78))));
    }
}

TEST (BadInput, AnOverflowLeavesNoStateThatStaysNonFinite)
{
    // 1e38 at +24 dB overflows the input itself to infinity, and with it the level follower and
    // the recording's peaks, not only the output.
    GrainEngine engine;
    makeBusy (engine);
    engine.settings.duck = 1.0f;
    engine.settings.mix = 1.0f; // all wet from prepare on, so ducked grains leave exact silence
    engine.settings.inGain = 24.0f;
    engine.prepare (testRate, testBlock);
    run (engine, noise (9600, 83));
    run (engine, Stereo (480, 1e38f));

    EXPECT_TRUE (std::isfinite (engine.inputEnvelope)) << engine.inputEnvelope;

    // Ducking acts on the next loud input: once the follower passes 0.25, the wet path is closed.
    engine.settings.inGain = 0.0f;
    // A square wave whose magnitude, 0.3, stays above the 0.25 at which ducking closes the wet
    // path, changing sign every 50 samples.
    Stereo square (9600);
    for (size_t k = 0; k < square.left.size(); ++k)
        square.left[k] = square.right[k] = (k / 50) % 2 == 0 ? 0.3f : -0.3f;
    const Stereo out = run (engine, square);
    // Grains are still active, so the silence checked next comes from ducking and not from an
    // empty cloud.
    EXPECT_GT (engine.activeGrains.load(), 0);
    EXPECT_EQ (peak (out.left, 2 * testBlock), 0.0f);
    EXPECT_EQ (peak (out.right, 2 * testBlock), 0.0f);

    // Every overview bin must be finite again after the overflowing block reached the recording.
    for (const auto& bin : engine.overview)
        ASSERT_TRUE (std::isfinite (bin.load()));
}

TEST (Feedback, CannotRunAway)
{
    // 0.97 is a normal amount and 50 is far above it; both must keep the ring within the same
    // bound.
    for (const float feedback : { 0.97f, 50.0f })
    {
        SCOPED_TRACE (feedback);
        GrainEngine engine;
        makeBusy (engine);
        engine.settings.feedback = feedback;
        engine.settings.lfo[1] = { 2.0f, 1.0f, 0, 1, 9 }; // pushing Feedback up as well
        // High density, long grains and 128 voices crowd the ring with overlapping grains, which
        // makes any runaway likely to show.
        engine.settings.density = 200.0f;
        engine.settings.size = 300.0f;
        engine.settings.voices = 128;
        engine.prepare (testRate, testBlock);
        run (engine, noise (5 * 48000, 79, 1.0f));
        // Input within +-1, plus at most 0.97 of the soft-clipped grains.
        EXPECT_LE (peak (engine.ringLeft), 1.97f + 1e-5f);
        EXPECT_LE (peak (engine.ringRight), 1.97f + 1e-5f);
    }
}

TEST (SampleRates, EngineWorksAcrossRatesAndBlockSizes)
{
    struct Case
    {
        double rate;
        int maxBlock, span;
    };
    // Rates from 1000 Hz to 192 kHz, with blocks down to one sample and, at 192 kHz, spans of 1000
    // that exceed the prepared maximum block of 256.
    for (const Case c : { Case { 1000.0, 64, 64 }, Case { 22050.0, 1, 1 }, Case { 44100.0, 4096, 4096 },
                          Case { 192000.0, 256, 1000 } })
    {
        SCOPED_TRACE (c.rate);
        GrainEngine engine;
        makeBusy (engine);
        engine.prepare (c.rate, c.maxBlock);
        const Stereo out = run (engine, noise (static_cast<int> (c.rate / 2), 80), { c.span });
        EXPECT_TRUE (allFinite (out));
        // Grains must be playing too, so the finite output is not just the dry path.
        EXPECT_GT (engine.activeGrains.load(), 0);
    }
}

TEST (SampleRates, ExtremePreparesStayCountable)
{
    GrainEngine engine;
    makeBusy (engine);
    // An absurd rate and block size are clamped: the rate to highestSampleRate and the wet buffers
    // to longestPreparedSpan plus subBlockSize samples.
    engine.prepare (1.0e12, std::numeric_limits<int>::max());
    EXPECT_EQ (engine.sampleRate, static_cast<float> (GrainEngine::highestSampleRate));
    EXPECT_EQ (engine.wetLeft.size(), static_cast<size_t> (GrainEngine::longestPreparedSpan + GrainEngine::subBlockSize));
    EXPECT_TRUE (allFinite (run (engine, noise (4096, 81), { 1000 })));
}
