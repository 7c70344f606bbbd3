/*
 * Hands out the names and bytes of the presets embedded in NimbraPresetData, as its generated
 * lookup gives them.
 */
#include "PresetResources.h"

#include <NimbraPresetData.h>

juce::StringArray presetResourceNames()
{
    // Copies every embedded symbol name, including any that isFactoryPresetSymbol later filters
    // out.
    return { NimbraPresetData::namedResourceList, NimbraPresetData::namedResourceListSize };
}

const char* getNamedPresetResource (const char* symbolName, int& numBytes)
{
    return NimbraPresetData::getNamedResource (symbolName, numBytes);
}
