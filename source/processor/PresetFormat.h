#pragma once

#include "ParamSpecs.h"

#include <vector>

/** The value that a preset document gives a parameter: its listed value clamped into the range, or
    the default when the document does not list it or lists something that is not a finite number. */
float presetValue (const juce::var& document, const ParamSpec& definition);

/** The JSON text of a user preset: its name, category "User" and, in table order, every preset
    parameter whose value (one per table row) differs from its default. */
juce::String userPresetText (const juce::String& name, const std::vector<float>& values);
