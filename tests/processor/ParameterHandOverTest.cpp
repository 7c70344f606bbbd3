/*
 * Checks applyParameters, which copies a flat array of raw values, indexed in paramSpecs order,
 * into the engine settings struct. The fixture fills values with every row's default, and
 * value(id) changes a single row. apply() runs the hand-over into the fixture's settings and
 * returns a copy. fieldCases pairs each settings field with the parameter that must feed it, so
 * one test can give every row a different number and see each arrive in its own field. Further
 * tests pin rounding of choice and count rows, the freeze threshold, that no field keeps an
 * earlier value, and that the call allocates nothing.
 */
#include "AllocationCounter.h"
#include "ParameterHandOver.h"
#include "ParamSpecs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
class ParameterHandOver : public testing::Test
{
protected:
    // Starts from defaults in table order, so values.data() holds one entry per row, at the index
    // paramIndex gives.
    ParameterHandOver()
    {
        for (const auto& definition : paramSpecs())
            values.push_back (definition.defaultValue);
    }

    // Returns a writable reference to one row's value. An unknown id fails the test and falls back
    // to row 0, so the reference stays in bounds.
    float& value (const char* id)
    {
        const auto index = paramIndex (id);
        EXPECT_GE (index, 0) << id;
        return values[(size_t) juce::jmax (index, 0)];
    }

    // Writes into the member settings, so whatever an earlier apply or the test itself left there
    // is what applyParameters must overwrite.
    nimbra::EngineSettings apply()
    {
        applyParameters (values.data(), settings);
        return settings;
    }

    std::vector<float> values;
    nimbra::EngineSettings settings;
};

using Settings = nimbra::EngineSettings;

// Maps a parameter id to a getter for the field it feeds. Int and atomic fields are converted to
// float so one comparison fits all.
struct FieldCase
{
    const char* id;
    std::function<float (const Settings&)> field;
};

// Every settings field with the parameter it comes from; integer fields are read back as floats.
const std::vector<FieldCase>& fieldCases()
{
    // Function-local static, built on the first call and shared by every test after that.
    static const std::vector<FieldCase> cases {
        { "size", [] (const Settings& s) { return s.size; } },
        { "size_rand", [] (const Settings& s) { return s.sizeRand; } },
        { "density", [] (const Settings& s) { return s.density; } },
        { "density_rand", [] (const Settings& s) { return s.densityRand; } },
        { "sync", [] (const Settings& s) { return (float) s.sync; } },
        { "chance", [] (const Settings& s) { return s.chance; } },
        { "voices", [] (const Settings& s) { return (float) s.voices; } },
        { "buffer", [] (const Settings& s) { return s.buffer.load(); } },
        { "position", [] (const Settings& s) { return s.position; } },
        { "spray", [] (const Settings& s) { return s.spray; } },
        { "scan", [] (const Settings& s) { return s.scan; } },
        { "pitch", [] (const Settings& s) { return s.pitch; } },
        { "fine", [] (const Settings& s) { return s.fine; } },
        { "pitch_rand", [] (const Settings& s) { return s.pitchRand; } },
        { "quant", [] (const Settings& s) { return (float) s.quant; } },
        { "shimmer", [] (const Settings& s) { return s.shimmer; } },
        { "sub", [] (const Settings& s) { return s.sub; } },
        { "reverse", [] (const Settings& s) { return s.reverse; } },
        { "shape", [] (const Settings& s) { return s.shape; } },
        { "skew", [] (const Settings& s) { return s.skew; } },
        { "pan", [] (const Settings& s) { return s.pan; } },
        { "width", [] (const Settings& s) { return s.width; } },
        { "low_cut", [] (const Settings& s) { return s.lowCut; } },
        { "high_cut", [] (const Settings& s) { return s.highCut; } },
        { "feedback", [] (const Settings& s) { return s.feedback; } },
        { "mix", [] (const Settings& s) { return s.mix; } },
        { "in_gain", [] (const Settings& s) { return s.inGain; } },
        { "out_gain", [] (const Settings& s) { return s.outGain; } },
        { "duck", [] (const Settings& s) { return s.duck; } },
        { "lfo1_rate", [] (const Settings& s) { return s.lfo[0].rate; } },
        { "lfo1_sync", [] (const Settings& s) { return (float) s.lfo[0].sync; } },
        { "lfo1_shape", [] (const Settings& s) { return (float) s.lfo[0].shape; } },
        { "lfo1_target", [] (const Settings& s) { return (float) s.lfo[0].target; } },
        { "lfo1_amount", [] (const Settings& s) { return s.lfo[0].amount; } },
        { "lfo2_rate", [] (const Settings& s) { return s.lfo[1].rate; } },
        { "lfo2_sync", [] (const Settings& s) { return (float) s.lfo[1].sync; } },
        { "lfo2_shape", [] (const Settings& s) { return (float) s.lfo[1].shape; } },
        { "lfo2_target", [] (const Settings& s) { return (float) s.lfo[1].target; } },
        { "lfo2_amount", [] (const Settings& s) { return s.lfo[1].amount; } },
        { "delay_sync", [] (const Settings& s) { return (float) s.delaySync; } },
        { "delay_time", [] (const Settings& s) { return s.delayTime; } },
        { "delay_fb", [] (const Settings& s) { return s.delayFeedback; } },
        { "delay_mix", [] (const Settings& s) { return s.delayMix; } },
        { "rev_size", [] (const Settings& s) { return s.reverbSize; } },
        { "rev_damp", [] (const Settings& s) { return s.reverbDamping; } },
        { "rev_mix", [] (const Settings& s) { return s.reverbMix; } },
        { "midi_mode", [] (const Settings& s) { return (float) s.midiMode; } },
    };
    return cases;
}
} // namespace

TEST_F (ParameterHandOver, LooksUpEveryRowOnce)
{
    const auto indices = makeParamIndices();
    // Reads the struct as a flat int array. This relies on it holding nothing but 48 ints, which
    // the static_assert below checks.
    const auto* rows = reinterpret_cast<const int*> (&indices);
    static_assert (sizeof (ParamIndices) == 48 * sizeof (int));

    // Marks each row as it is met. A second hit on the same row means two fields look up one
    // parameter.
    std::vector<bool> seen (paramSpecs().size(), false);
    for (int i = 0; i < 48; ++i)
    {
        ASSERT_GE (rows[i], 0);
        ASSERT_LT (rows[i], 48);
        EXPECT_FALSE (seen[(size_t) rows[i]]) << paramSpecs()[(size_t) rows[i]].id;
        seen[(size_t) rows[i]] = true;
    }
    // Spot checks that named fields hold the right rows, not merely distinct ones.
    EXPECT_EQ (indices.lfo[1].target, paramIndex ("lfo2_target"));
    EXPECT_EQ (indices.delayFeedback, paramIndex ("delay_fb"));
}

TEST_F (ParameterHandOver, EveryFieldReceivesItsOwnParameter)
{
    // A distinct whole number per row shows any field reading a neighbour's value.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = 100.0f + (float) i;

    const auto applied = apply();
    EXPECT_EQ (fieldCases().size() + 1, paramSpecs().size()); // freeze is checked on its own
    for (const auto& c : fieldCases())
        EXPECT_EQ (c.field (applied), value (c.id)) << c.id;
    // freeze's raw value here is 100 plus its row index, far above its on threshold, so it must
    // come out true.
    EXPECT_TRUE (applied.freeze);
}

TEST_F (ParameterHandOver, FloatsPassUnchangedInTheirOwnUnits)
{
    value ("size") = 120.0f;
    value ("in_gain") = -6.0f;
    value ("fine") = 25.0f;
    value ("scan") = -0.05f;
    // 0.337 is not a round number, so any scaling or snapping on the way through would change it.
    value ("size_rand") = 0.337f;

    const auto applied = apply();
    EXPECT_EQ (applied.size, 120.0f);
    EXPECT_EQ (applied.inGain, -6.0f);
    EXPECT_EQ (applied.fine, 25.0f);
    EXPECT_EQ (applied.scan, -0.05f);
    EXPECT_EQ (applied.sizeRand, 0.337f);
}

TEST_F (ParameterHandOver, ChoicesAndCountsRoundHalvesAwayFromZero)
{
    // 2.5 rounds to 3 and 1.5 to 2, both away from zero, while 2.49 drops to 2 and 4.0 passes
    // unchanged.
    const struct { float raw; int expected; } cases[] = { { 2.5f, 3 }, { 1.5f, 2 }, { 2.49f, 2 }, { 4.0f, 4 } };

    for (const auto& c : cases)
    {
        for (const auto& id : { "sync", "quant", "lfo1_shape", "lfo2_target", "delay_sync", "midi_mode" })
            value (id) = c.raw;
        // voices gets 60 plus the same fraction, so it stays inside 8..128 while testing the same
        // rounding; e.g. 62.5 gives 63.
        value ("voices") = 60.0f + c.raw;

        const auto applied = apply();
        EXPECT_EQ (applied.sync, c.expected) << c.raw;
        EXPECT_EQ (applied.quant, c.expected) << c.raw;
        EXPECT_EQ (applied.lfo[0].shape, c.expected) << c.raw;
        EXPECT_EQ (applied.lfo[1].target, c.expected) << c.raw;
        EXPECT_EQ (applied.delaySync, c.expected) << c.raw;
        EXPECT_EQ (applied.midiMode, c.expected) << c.raw;
        EXPECT_EQ (applied.voices, 60 + c.expected) << c.raw;
    }
}

TEST_F (ParameterHandOver, FreezeIsOnOnlyAboveHalf)
{
    // 0.5 itself stays off; only values strictly above it turn freeze on.
    const struct { float raw; bool on; } cases[] = { { 0.0f, false }, { 0.5f, false }, { 0.51f, true }, { 1.0f, true } };

    for (const auto& c : cases)
    {
        value ("freeze") = c.raw;
        EXPECT_EQ (apply().freeze.load(), c.on) << c.raw;
    }
}

TEST_F (ParameterHandOver, TheTwoLfoGroupsNeverMix)
{
    // Different targets for the two LFOs show that neither group reads its target from the other's
    // row.
    value ("lfo1_target") = 0.0f;
    value ("lfo2_target") = 6.0f;

    const auto applied = apply();
    EXPECT_EQ (applied.lfo[0].target, 0);
    EXPECT_EQ (applied.lfo[1].target, 6);
}

TEST_F (ParameterHandOver, NothingOfTheLastBlockSurvives)
{
    // Dirties several fields first, so the test shows each one is rewritten from values (here all
    // defaults) rather than kept.
    settings.freeze = true;
    settings.voices = 3;
    settings.lfo[1].rate = 9.0f;
    settings.buffer = 1.0f;

    const auto applied = apply();
    EXPECT_FALSE (applied.freeze);
    // Table defaults: voices 64, LFO 2 rate 0.4 and buffer 8.
    EXPECT_EQ (applied.voices, 64);
    EXPECT_EQ (applied.lfo[1].rate, 0.4f);
    EXPECT_EQ (applied.buffer.load(), 8.0f);
}

TEST_F (ParameterHandOver, AllocatesNothing)
{
    // The count must still be zero after the call, so applyParameters may not allocate.
    AllocationCounter allocations;
    applyParameters (values.data(), settings);
    EXPECT_EQ (allocations.count(), 0);
}
