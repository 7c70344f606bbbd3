#pragma once

#include <juce_core/juce_core.h>

/** The file stem a preset name saves under: the name without the characters that file names may not
    hold, without control characters and leading "~" or ".", cut to 200 bytes of UTF-8. Empty when
    nothing is left. */
juce::String presetFileStem (const juce::String& presetName);

/** The file in folder that a preset of this name saves to; an empty File when the name gives none. */
juce::File presetFileIn (const juce::File& folder, const juce::String& presetName);

/** Writes text as UTF-8 to a hidden file beside target and moves it over target, so a failed write
    leaves an existing target whole. True when the new content is in place. */
bool replaceFileContent (const juce::File& target, const juce::String& text);
