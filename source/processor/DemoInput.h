#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** Reads the whole of a reader's audio into two channels: a mono source fills both, a source of more
    channels gives its first two. Empty when the source has no samples, more than an int can count,
    or cannot be read. */
juce::AudioBuffer<float> readDemoInput (juce::AudioFormatReader& reader);

/** The audio file at `path` (relative paths start from the current folder), read as above;
    empty when the path is empty or names nothing that a basic audio format reads. */
juce::AudioBuffer<float> loadDemoInput (const juce::String& path);
