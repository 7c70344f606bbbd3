#pragma once

#include <juce_core/juce_core.h>

/** One preset of the processor's list: an embedded factory preset or a user's file. */
struct PresetEntry
{
    juce::String name;
    juce::String category;
    juce::var data;       // the whole parsed JSON document
    bool factory = false;
    juce::File file;      // empty for factory presets
};
