/*
 * Turns a value into display text by the row's unit, then by its steps, and otherwise as a
 * percentage, each case with its own rounding and sign rule.
 */
#include "ParamValueText.h"

#include <cmath>

namespace
{
juce::String wholeNumber (float value)
{
    return juce::String (std::lroundf (value));
}

juce::String decimals (float value, int places)
{
    return juce::String (value, places);
}

juce::String signedText (float value, float plusAbove, const juce::String& number)
{
    return (value > plusAbove ? "+" : "") + number;
}

// Frequencies switch to kHz, with one decimal until the rounding would reach the next whole kHz.
juce::String frequencyText (float hz)
{
    if (hz >= 1000.0f)
    {
        const auto khz = hz * 0.001f;
        // From 9950 Hz one decimal would round up to "10.0", so whole kHz are shown from there:
        // 9949 reads "9.9 kHz", 12000 reads "12 kHz".
        return (hz < 9950.0f ? decimals (khz, 1) : wholeNumber (khz)) + " kHz";
    }
    return wholeNumber (hz) + " Hz";
}

// Modulator rates start far below 1 Hz, so they keep their fraction.
juce::String rateText (float hz)
{
    return decimals (hz, hz < 10.0f ? 2 : 1) + " Hz";
}

juce::String semitoneText (float semitones)
{
    // Anything within a hundredth of a whole number shows as whole, so 2.004 reads "+2 st"; the
    // plus appears only above 0.005.
    const auto nearWhole = std::abs (semitones - std::roundf (semitones)) < 0.01f;
    return signedText (semitones, 0.005f, nearWhole ? wholeNumber (semitones) : decimals (semitones, 2)) + " st";
}
} // namespace

juce::String formatParamValue (const ParamSpec& definition, float value)
{
    const auto& unit = definition.unit;

    if (unit == " ms")
        return value >= 1000.0f ? decimals (value * 0.001f, 2) + " s" : wholeNumber (value) + " ms";

    if (unit == " Hz")
        return definition.min < 1.0f ? rateText (value) : frequencyText (value);

    if (unit == " st")
        return semitoneText (value);

    if (unit == " /s")
        return (value < 10.0f ? decimals (value, 1) : wholeNumber (value)) + " /s";

    if (unit == " x")
        return signedText (value, 0.0f, decimals (value, 2)) + " x";

    if (unit == " dB")
        return signedText (value, 0.05f, decimals (value, 1)) + " dB";

    if (unit == " cents")
        return signedText (value, 0.5f, wholeNumber (value)) + " cents";

    if (definition.steps > 0)
        return wholeNumber (value) + unit;

    if (unit.isNotEmpty())
        return decimals (value, value < 10.0f ? 2 : 1) + unit;

    // Rows without a unit read as percentages: 0.37 reads "37 %", and a row whose range goes below
    // zero gets a sign, so 0.5 reads "+50 %".
    const auto percent = wholeNumber (value * 100.0f) + " %";
    return definition.min < 0.0f ? signedText (value, 0.005f, percent) : percent;
}
