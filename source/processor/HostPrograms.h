#pragma once

#include "PresetList.h"

#include <utility>

/** The programs a host was given: the preset list as it stood when the host loaded the plug-in.

    A host reads the program list once and keeps its numbers for the instance's life, so its program
    N is always the preset it was told N is, wherever that preset sits in the list after user presets
    were saved. A preset saved since is none of the host's programs.
*/
class HostPrograms
{
public:
    explicit HostPrograms (PresetList presetsAtLoad = PresetList()) : known (std::move (presetsAtLoad)) {}

    /** At least one: a host is given a single "Init" program for an empty list. */
    int count() const noexcept { return known.empty() ? 1 : static_cast<int> (known.size()); }

    /** The name the host was given for the program; "Init" for a program it was not given. */
    juce::String name (int program) const;

    /** The preset the host was told the program is, as it was then; null for a program it was not given. */
    const PresetEntry* preset (int program) const;

    /** Where the program's preset is in the list now; -1 when it is not there (its file went away). */
    int indexIn (const PresetList& list, int program) const;

    /** The program's preset as it is in the list now, with its index there; or, when its file has
        gone since, the preset as the host was told of it, with index -1. Null for a program the host
        was not given. The entry lives as long as the list and these programs. */
    std::pair<const PresetEntry*, int> presetIn (const PresetList& list, int program) const;

    /** The host's program for the list's preset at index; -1 when the host was not given that preset. */
    int programOf (const PresetList& list, int index) const;

private:
    static bool isSamePreset (const PresetEntry& a, int indexOfA, const PresetEntry& b, int indexOfB);

    PresetList known;
};
