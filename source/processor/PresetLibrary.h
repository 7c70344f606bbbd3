#pragma once

#include "PresetEntry.h"

#include <vector>

/** The embedded factory presets, ordered by symbol name ignoring case. */
std::vector<PresetEntry> readFactoryPresets();

/** The user presets of folder: its "*.json" files that parse as a JSON object or array, ordered by
    full path ignoring case. None when the folder does not exist. */
std::vector<PresetEntry> readUserPresets (const juce::File& folder);

/** The preset that the previous (step < 0) or next (step > 0) button reaches from current in a list of
    count, wrapping around; a current outside the list steps to the first or last preset. -1 for an
    empty list. */
int neighbourPresetIndex (int current, int step, int count);
