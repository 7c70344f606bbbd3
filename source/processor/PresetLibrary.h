#pragma once

#include "PresetEntry.h"

#include <cstdint>
#include <vector>

/** The embedded factory presets, ordered by symbol name ignoring case. */
std::vector<PresetEntry> readFactoryPresets();

/** User preset files are about 2 KB; a larger file is no preset. */
constexpr std::uintmax_t largestUserPresetFile = 256 * 1024;

/** The user presets of folder: its "*.json" files that are regular files (after links are followed)
    of at most largestUserPresetFile bytes and read (parseBoundedJson) as a JSON object or array,
    ordered by full path ignoring case. Anything else is skipped silently. None when the folder does
    not exist. Each entry keeps of its document only what loading it uses (isUsedByPresets), and a
    name that is valid text: the document's (presetNameIn), or else the file's without its extension. */
std::vector<PresetEntry> readUserPresets (const juce::File& folder);

/** The preset that the previous (step < 0) or next (step > 0) button reaches from current in a list of
    count, wrapping around; a current outside the list steps to the first or last preset. -1 for an
    empty list. */
int neighbourPresetIndex (int current, int step, int count);
