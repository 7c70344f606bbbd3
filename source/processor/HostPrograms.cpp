/*
 * Maps a host's program numbers to presets through known, the list captured at load. preset
 * bounds-checks a program against it. indexIn, presetIn and programOf translate between program
 * numbers and indexes in the current list by matching entries with isSamePreset.
 */
#include "HostPrograms.h"

bool HostPrograms::isSamePreset (const PresetEntry& a, int indexOfA, const PresetEntry& b, int indexOfB)
{
    // The factory presets head every list in the same order; a user preset is its file.
    if (a.factory || b.factory)
        return a.factory && b.factory && indexOfA == indexOfB;
    return a.file == b.file;
}

const PresetEntry* HostPrograms::preset (int program) const
{
    // A negative or too large program gives null, including program 0 when known is empty,
    // although count reports one program then.
    return juce::isPositiveAndBelow (program, static_cast<int> (known.size())) ? &known[static_cast<size_t> (program)]
                                                                               : nullptr;
}

juce::String HostPrograms::name (int program) const
{
    const auto* entry = preset (program);
    return entry != nullptr ? entry->name : juce::String ("Init");
}

int HostPrograms::indexIn (const PresetList& list, int program) const
{
    const auto* entry = preset (program);
    if (entry == nullptr)
        return -1;
    for (int index = 0; index < static_cast<int> (list.size()); ++index)
        if (isSamePreset (list[static_cast<size_t> (index)], index, *entry, program))
            return index;
    return -1;
}

std::pair<const PresetEntry*, int> HostPrograms::presetIn (const PresetList& list, int program) const
{
    const int index = indexIn (list, program);
    if (index >= 0)
        return { &list[static_cast<size_t> (index)], index };
    // Example: a user preset whose file has been removed gives its entry from known, with -1.
    return { preset (program), -1 };
}

int HostPrograms::programOf (const PresetList& list, int index) const
{
    if (! juce::isPositiveAndBelow (index, static_cast<int> (list.size())))
        return -1;
    const auto& entry = list[static_cast<size_t> (index)];
    for (int program = 0; program < static_cast<int> (known.size()); ++program)
        if (isSamePreset (entry, index, known[static_cast<size_t> (program)], program))
            return program;
    return -1;
}
