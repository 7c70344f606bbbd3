#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** One row of the parameter table: everything the host, the presets and the editor know of a parameter. */
struct ParamSpec
{
    juce::String id;
    juce::String name;
    int steps = 0; // 0 continuous; choice count for choice rows; value count for the integer row
    float min = 0.0f;
    float max = 1.0f;
    float defaultValue = 0.0f; // for a choice row, the index of the default choice
    juce::String choices;      // choice names joined by "|"; empty unless a choice row
    juce::String unit;         // value-text suffix with its leading space; empty for percentages
    float skew = 1.0f;         // below 1 gives the low end of the range more travel
    bool notInPresets = false;
    juce::String help;
};

/** The 48 parameters in host order, built on first use and never changed afterwards. */
const std::vector<ParamSpec>& paramSpecs();

/** Builds the table's rows; only paramSpecs() calls it. */
std::vector<ParamSpec> buildParamSpecs();

/** The Pitch Scale choice names joined by "|". */
juce::String scaleChoices();

/** The row whose ID equals the argument exactly (case-sensitive), or -1. */
int paramIndex (const juce::String& id);
int paramIndex (const char* id);
