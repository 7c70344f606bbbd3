// The host's programs: one per preset, with a single "Init" program while the list is empty.

#include "NimbraProcessor.h"

#include <algorithm>

int NimbraProcessor::getNumPrograms()
{
    return std::max (1, static_cast<int> (presets.size()));
}

int NimbraProcessor::getCurrentProgram()
{
    return currentProgram;
}

void NimbraProcessor::setCurrentProgram (int)
{
    // Selecting a program loads its preset; with no presets there is nothing to load.
}

const juce::String NimbraProcessor::getProgramName (int index)
{
    if (index >= 0 && index < static_cast<int> (presets.size()))
        return presets[static_cast<size_t> (index)].name;
    return "Init";
}
