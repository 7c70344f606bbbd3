#pragma once

#include "ParamSpecs.h"

#include <string>
#include <vector>

/** The value that a preset document gives a parameter: its listed value clamped into the range, or
    the default when the document does not list it or lists something that is not a finite number. */
float presetValue (const juce::var& document, const ParamSpec& definition);

/** The name that a preset document gives itself: its "name" when that is text with more in it than
    white space, else fallback. A name of any other kind would list as its conversion to text, such
    as "Object 0x1b2e8080", or as a blank entry. */
juce::String presetNameIn (const juce::var& document, const juce::String& fallback);

/** Whether loading a preset uses the document's member at these keys, from the top level down:
    "name", "category" and "params", and in "params" each parameter that presets set. A user's
    folder is read keeping only these, since a shared file may hold much more. */
bool isUsedByPresets (const std::vector<std::string>& keys);

/** The JSON text of a user preset: its name, category "User" and, in table order, every preset
    parameter whose value (one per table row) differs from its default. */
juce::String userPresetText (const juce::String& name, const std::vector<float>& values);
