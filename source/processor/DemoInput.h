#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** The longest demo kept: ten minutes at 48 kHz (about 220 MB as two float channels). */
constexpr int longestDemoInput = 10 * 60 * 48000;

/** Reads a reader's audio, up to maxSamples of it, into two channels: a mono source fills both, a
    source of more channels gives its first two. Empty when the source has no samples, more than an
    int can count, or cannot be read. */
juce::AudioBuffer<float> readDemoInput (juce::AudioFormatReader& reader, int maxSamples = longestDemoInput);

/** The audio file at `path` (relative paths start from the current folder), read as above; empty when
    the path is empty or names nothing that a basic audio format reads. A file whose header claims
    more uncompressed audio than the file holds is refused with one line on standard error, as
    believing it would allocate what the header claims. */
juce::AudioBuffer<float> loadDemoInput (const juce::String& path);
