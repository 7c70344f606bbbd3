/*
 * Checks the parameter table from paramSpecs and the lookup paramIndex. It pins the exact order of
 * the 48 ids, requires non-empty names and help text, and checks that the table is one shared
 * object and which rows stay out of presets. It also covers the choice lists and their ranges, the
 * one integer row, the two matching LFO groups and that every default lies within its range. The
 * helper definition finds a row by id; on a miss it records a failure and reads row 0, so later
 * checks never index with -1.
 */
#include "ParamSpecs.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Returns the row for id. An unknown id fails the current test through EXPECT_GE but still yields
// row 0, because jmax turns -1 into 0 and keeps the index in bounds.
const ParamSpec& definition (const char* id)
{
    const auto index = paramIndex (id);
    EXPECT_GE (index, 0) << id;
    return paramSpecs()[(size_t) juce::jmax (index, 0)];
}
} // namespace

TEST (ParamSpecs, HoldsTheFortyEightParametersInHostOrder)
{
    // Expected ids in table order; position i here must equal row i. Inserting a parameter
    // anywhere shifts every later index that other tests rely on, such as lfo2_amount at 39 and
    // midi_mode at 47.
    const char* const ids[] = {
        "size", "size_rand", "density", "density_rand", "sync", "chance", "voices", "buffer", "freeze",
        "position", "spray", "scan", "pitch", "fine", "pitch_rand", "quant", "shimmer", "sub", "reverse",
        "shape", "skew", "pan", "width", "low_cut", "high_cut", "feedback", "mix", "in_gain", "out_gain",
        "duck", "lfo1_rate", "lfo1_sync", "lfo1_shape", "lfo1_target", "lfo1_amount", "lfo2_rate",
        "lfo2_sync", "lfo2_shape", "lfo2_target", "lfo2_amount", "delay_sync", "delay_time", "delay_fb",
        "delay_mix", "rev_size", "rev_damp", "rev_mix", "midi_mode"
    };

    const auto& specs = paramSpecs();
    // ASSERT ends the test on a size mismatch, so the loop below never reads past the end of ids.
    ASSERT_EQ (specs.size(), std::size (ids));

    std::set<juce::String> unique;
    for (size_t i = 0; i < specs.size(); ++i)
    {
        EXPECT_EQ (specs[i].id, ids[i]) << "row " << i;
        EXPECT_TRUE (specs[i].name.isNotEmpty()) << ids[i];
        EXPECT_TRUE (specs[i].help.isNotEmpty()) << ids[i];
        unique.insert (specs[i].id);
    }
    // The set drops repeated ids, so its size equals the row count only when all rows carry
    // different ids.
    EXPECT_EQ (unique.size(), specs.size());
}

TEST (ParamSpecs, IsBuiltOnceAndShared)
{
    // Equal addresses show that paramSpecs returns a reference to one table rather than building a
    // new one per call.
    EXPECT_EQ (&paramSpecs(), &paramSpecs());
}

TEST (ParamSpecs, OnlyVoicesIsLeftOutOfPresets)
{
    for (const auto& row : paramSpecs())
        EXPECT_EQ (row.notInPresets, row.id == "voices") << row.id;
}

TEST (ParamSpecs, FindsRowsByExactId)
{
    // Lookup is exact. A different case, a trailing space, an empty id and an unknown id each give
    // -1.
    const struct { const char* id; int index; } cases[] = {
        { "size", 0 }, { "lfo2_amount", 39 }, { "midi_mode", 47 },
        { "Size", -1 }, { "", -1 }, { "lfo3_rate", -1 }, { "size ", -1 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (paramIndex (c.id), c.index) << c.id;
        // The C string and the juce::String overloads of paramIndex must agree on every case.
        EXPECT_EQ (paramIndex (juce::String (c.id)), c.index) << c.id;
    }
}

TEST (ParamSpecs, ChoiceRowsRangeOverTheirChoiceIndices)
{
    const struct { const char* id; int count; const char* first; const char* last; } cases[] = {
        { "sync", 11, "Off", "1/8 D" },        { "freeze", 2, "Off", "On" },
        { "quant", 8, "Free", "Whole tone" },  { "lfo1_sync", 11, "Off", "1/8 D" },
        { "lfo1_shape", 5, "Sine", "Step" },   { "lfo1_target", 10, "Off", "Feedback" },
        { "lfo2_sync", 11, "Off", "1/8 D" },   { "lfo2_shape", 5, "Sine", "Step" },
        { "lfo2_target", 10, "Off", "Feedback" }, { "delay_sync", 11, "Off", "1/8 D" },
        { "midi_mode", 3, "Off", "Gate" },
    };

    // Counts rows with a non-empty choices string. The total must equal the number of cases below,
    // so a new choice row without a case here fails.
    int choiceRows = 0;
    for (const auto& row : paramSpecs())
        choiceRows += row.choices.isNotEmpty() ? 1 : 0;
    EXPECT_EQ (choiceRows, (int) std::size (cases));

    for (const auto& c : cases)
    {
        const auto& row = definition (c.id);
        // Choices are one string joined by '|'. Splitting with no quote characters gives the list,
        // e.g. "Off|On" gives 2 names.
        const auto names = juce::StringArray::fromTokens (row.choices, "|", "");
        EXPECT_EQ (names.size(), c.count) << c.id;
        // A choice row has one step per name and spans 0 to count - 1, so sync with 11 names runs
        // 0..10 and defaults to its first name.
        EXPECT_EQ (row.steps, c.count) << c.id;
        EXPECT_EQ (row.min, 0.0f) << c.id;
        EXPECT_EQ (row.max, (float) (c.count - 1)) << c.id;
        EXPECT_EQ (row.defaultValue, 0.0f) << c.id;
        EXPECT_EQ (names[0], c.first) << c.id;
        EXPECT_EQ (names[names.size() - 1], c.last) << c.id;
        EXPECT_TRUE (row.unit.isEmpty()) << c.id;
    }
}

TEST (ParamSpecs, ChoiceListsKeepTheirOrder)
{
    EXPECT_EQ (definition ("sync").choices, "Off|1 bar|1/2|1/4|1/8|1/16|1/32|1/4 T|1/8 T|1/4 D|1/8 D");
    // quant takes its list from scaleChoices, so the two must match character for character.
    EXPECT_EQ (definition ("quant").choices, scaleChoices());
    EXPECT_EQ (scaleChoices(), "Free|Semitones|Octaves|Fifths|Major|Minor|Pentatonic|Whole tone");
    EXPECT_EQ (definition ("lfo1_target").choices, "Off|Position|Spray|Size|Density|Pitch|Pan|Tone|Mix|Feedback");
    EXPECT_EQ (definition ("lfo1_shape").choices, "Sine|Triangle|Ramp|Drift|Step");
    EXPECT_EQ (definition ("midi_mode").choices, "Off|Pitch|Gate");
}

TEST (ParamSpecs, VoicesIsTheOneIntegerRow)
{
    for (const auto& row : paramSpecs())
    {
        // An integer row has steps but no choices; voices must be the only such row.
        const bool isInteger = row.steps > 0 && row.choices.isEmpty();
        EXPECT_EQ (isInteger, row.id == "voices") << row.id;
    }

    const auto& voices = definition ("voices");
    // 121 steps cover 8 through 128 in ones: 128 - 8 + 1 = 121.
    EXPECT_EQ (voices.steps, 121);
    EXPECT_EQ (voices.min, 8.0f);
    EXPECT_EQ (voices.max, 128.0f);
    EXPECT_EQ (voices.defaultValue, 64.0f);
}

TEST (ParamSpecs, TheTwoLfosDifferOnlyInIdNameAndDefaultRate)
{
    const char* const suffixes[] = { "rate", "sync", "shape", "target", "amount" };
    const char* const names[] = { "Rate", "Sync", "Shape", "Target", "Amount" };

    for (size_t i = 0; i < std::size (suffixes); ++i)
    {
        // Builds each id from prefix and suffix, e.g. "lfo1_" + "rate" gives lfo1_rate.
        const auto& one = definition (("lfo1_" + juce::String (suffixes[i])).toRawUTF8());
        const auto& two = definition (("lfo2_" + juce::String (suffixes[i])).toRawUTF8());

        EXPECT_EQ (one.name, "LFO 1 " + juce::String (names[i]));
        EXPECT_EQ (two.name, "LFO 2 " + juce::String (names[i]));
        EXPECT_EQ (one.steps, two.steps) << suffixes[i];
        EXPECT_EQ (one.min, two.min) << suffixes[i];
        EXPECT_EQ (one.max, two.max) << suffixes[i];
        EXPECT_EQ (one.choices, two.choices) << suffixes[i];
        EXPECT_EQ (one.unit, two.unit) << suffixes[i];
        EXPECT_EQ (one.skew, two.skew) << suffixes[i];
        EXPECT_EQ (one.notInPresets, two.notInPresets) << suffixes[i];
        EXPECT_EQ (one.help, two.help) << suffixes[i];
        // The rate row (i == 0) is left out of the default comparison, because the two LFOs start
        // at different rates, checked below.
        if (i > 0)
        {
            EXPECT_EQ (one.defaultValue, two.defaultValue) << suffixes[i];
        }
    }

    EXPECT_EQ (definition ("lfo1_rate").defaultValue, 0.15f);
    EXPECT_EQ (definition ("lfo2_rate").defaultValue, 0.4f);
}

TEST (ParamSpecs, RangesThatLookLikeSlipsAreAsIntended)
{
    // Pins exact limits and defaults for rows whose bounds are uneven. For example, out_gain
    // reaches only +12 dB against in_gain's +24, and feedback stops at 0.97.
    const struct { const char* id; float min, max, defaultValue; } cases[] = {
        { "feedback", 0.0f, 0.97f, 0.0f },  { "delay_fb", 0.0f, 0.95f, 0.35f },
        { "in_gain", -24.0f, 24.0f, 0.0f }, { "out_gain", -24.0f, 12.0f, 0.0f },
        { "low_cut", 20.0f, 2000.0f, 20.0f }, { "high_cut", 500.0f, 20000.0f, 20000.0f },
        { "lfo1_rate", 0.01f, 20.0f, 0.15f },
    };

    for (const auto& c : cases)
    {
        const auto& row = definition (c.id);
        EXPECT_EQ (row.min, c.min) << c.id;
        EXPECT_EQ (row.max, c.max) << c.id;
        EXPECT_EQ (row.defaultValue, c.defaultValue) << c.id;
    }
}

TEST (ParamSpecs, EveryDefaultLiesWithinItsRange)
{
    for (const auto& row : paramSpecs())
    {
        // Every row needs min below max, a default inside that range and a positive skew. Its unit
        // must be empty or start with a space, so value text reads like "120 ms".
        EXPECT_LT (row.min, row.max) << row.id;
        EXPECT_GE (row.defaultValue, row.min) << row.id;
        EXPECT_LE (row.defaultValue, row.max) << row.id;
        EXPECT_GT (row.skew, 0.0f) << row.id;
        EXPECT_TRUE (row.unit.isEmpty() || row.unit.startsWithChar (' ')) << row.id;
    }
}
