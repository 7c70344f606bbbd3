/*
 * Checks formatParamValue against a table of row ids, raw values and expected text, with one
 * parameterised test per entry. Each case looks up its row by id and compares the whole string.
 * Together the cases pin unit suffixes, decimal counts, sign rules and the switches from ms to s
 * and from Hz to kHz, including values right at rounding edges.
 */
#include "ParamSpecs.h"
#include "ParamValueText.h"

#include <gtest/gtest.h>

namespace
{
// One example: a parameter id, a raw value in that row's own units, and the exact text it must
// produce.
struct TextCase
{
    const char* id;
    float value;
    const char* text;
};

// Lets gtest print a failing case as its id and value instead of raw bytes.
std::ostream& operator<< (std::ostream& out, const TextCase& c)
{
    return out << c.id << " " << c.value;
}

class ParamValueText : public testing::TestWithParam<TextCase>
{
};

TEST_P (ParamValueText, WritesTheValueInItsUnit)
{
    const auto& c = GetParam();
    const auto index = paramIndex (c.id);
    // ASSERT stops before the table is indexed with -1 for an unknown id.
    ASSERT_GE (index, 0);
    EXPECT_EQ (formatParamValue (paramSpecs()[(size_t) index], c.value), juce::String (c.text));
}

// Grouped by unit. Within each group the values sit on either side of a rounding or sign boundary,
// such as fine at 0.5 giving "1 cents" but 0.6 giving "+1 cents".
const TextCase cases[] = {
    // Milliseconds switch to seconds at 1000, judged before rounding.
    { "size", 120.0f, "120 ms" },
    { "size", 1500.0f, "1.50 s" },
    { "size", 2000.0f, "2.00 s" },
    { "size", 999.6f, "1000 ms" },
    { "size", 1000.0f, "1.00 s" },

    // Filter frequencies switch to kHz; one decimal until it would round up to 10.
    { "low_cut", 20.0f, "20 Hz" },
    { "high_cut", 500.0f, "500 Hz" },
    { "high_cut", 2500.0f, "2.5 kHz" },
    { "high_cut", 9949.0f, "9.9 kHz" },
    { "high_cut", 9950.0f, "10 kHz" },
    { "high_cut", 20000.0f, "20 kHz" },
    { "high_cut", 999.6f, "1000 Hz" },
    { "high_cut", 1000.0f, "1.0 kHz" },

    // Modulator rates keep their fraction.
    { "lfo1_rate", 0.15f, "0.15 Hz" },
    { "lfo2_rate", 0.4f, "0.40 Hz" },
    { "lfo1_rate", 1.993f, "1.99 Hz" },
    { "lfo1_rate", 0.01f, "0.01 Hz" },
    { "lfo2_rate", 12.5f, "12.5 Hz" },
    { "lfo2_rate", 20.0f, "20.0 Hz" },

    // Semitones: whole when within a hundredth, "+" above half a hundredth.
    { "pitch", 12.0f, "+12 st" },
    { "pitch", -12.0f, "-12 st" },
    { "pitch", 0.0f, "0 st" },
    { "pitch", 0.3f, "+0.30 st" },
    { "pitch", 7.25f, "+7.25 st" },
    { "pitch", 11.996f, "+12 st" },
    { "pitch", 0.004f, "0 st" },
    { "pitch", 0.02f, "+0.02 st" },
    { "pitch", -0.3f, "-0.30 st" },
    { "pitch_rand", 24.0f, "+24 st" },

    { "density", 0.5f, "0.5 /s" },
    { "density", 16.0f, "16 /s" },
    { "density", 123.4f, "123 /s" },
    { "density", 9.96f, "10.0 /s" },
    { "density", 10.0f, "10 /s" },

    { "scan", 0.1f, "+0.10 x" },
    { "scan", 0.0f, "0.00 x" },
    { "scan", -0.05f, "-0.05 x" },
    { "scan", 0.001f, "+0.00 x" },

    { "out_gain", 6.0f, "+6.0 dB" },
    { "in_gain", 0.0f, "0.0 dB" },
    { "in_gain", -24.0f, "-24.0 dB" },
    { "out_gain", -0.04f, "-0.0 dB" },

    { "fine", 25.0f, "+25 cents" },
    { "fine", 0.0f, "0 cents" },
    { "fine", -100.0f, "-100 cents" },
    { "fine", 0.5f, "1 cents" },
    { "fine", 0.6f, "+1 cents" },

    { "voices", 64.0f, "64" },
    { "voices", 8.0f, "8" },
    { "voices", 128.0f, "128" },

    { "buffer", 8.0f, "8.00 s" },
    { "delay_time", 0.35f, "0.35 s" },
    { "position", 16.0f, "16.0 s" },

    // Percentages carry a sign only on rows that reach below zero.
    { "mix", 0.5f, "50 %" },
    { "feedback", 0.97f, "97 %" },
    { "width", 2.0f, "200 %" },
    { "skew", 0.6f, "+60 %" },
    { "lfo1_amount", -0.4f, "-40 %" },
    { "skew", 0.0f, "0 %" },
    { "skew", 0.006f, "+1 %" },
    { "skew", -0.006f, "-1 %" },
    { "mix", 0.004f, "0 %" },
};

// Registers one test instance per entry of cases, under the Examples prefix.
INSTANTIATE_TEST_SUITE_P (Examples, ParamValueText, testing::ValuesIn (cases));
} // namespace
