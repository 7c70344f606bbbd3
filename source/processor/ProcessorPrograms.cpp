// The host's programs: one per preset, with a single "Init" program while the list is empty.

#include "NimbraProcessor.h"

#include <algorithm>

int NimbraProcessor::getNumPrograms()
{
    return std::max (1, presetCount.load());
}

int NimbraProcessor::getCurrentProgram()
{
    // A restored state may hold any index; the host and the editor only ever see one in the list.
    const int program = currentProgram;
    return program >= 0 && program < getNumPrograms() ? program : 0;
}

void NimbraProcessor::setCurrentProgram (int index)
{
    loadPreset (index);
}

const juce::String NimbraProcessor::getProgramName (int index)
{
    const auto list = presets();
    if (index >= 0 && index < static_cast<int> (list.size()))
        return list[static_cast<size_t> (index)].name;
    return "Init";
}
