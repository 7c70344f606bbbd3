#pragma once

#include <juce_core/juce_core.h>

/** The symbol names of the embedded factory presets ("p01_first_nimbra_json", ...). */
juce::StringArray presetResourceNames();

/** The bytes of the embedded preset with this symbol name and their count; null and 0 when there is none. */
const char* getNamedPresetResource (const char* symbolName, int& numBytes);
