#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

/** The longest demo kept: ten minutes at 48 kHz (about 220 MB as two float channels). */
constexpr int longestDemoInput = 10 * 60 * 48000;

/** A demo is read this many samples at a time, and its buffer grows only with what was read. */
constexpr int demoReadBlock = 1 << 16;

/** More channels than any recording has. JUCE's WAV and AIFF readers take a frame at a time
    through a buffer of 5,760 bytes and stall on a wider one (1,441 channels of 32 bits). */
constexpr unsigned int mostDemoChannels = 256;

/** A demo file read, or why it was refused. */
struct DemoRead
{
    juce::AudioBuffer<float> audio; // two channels, or none
    juce::String refusal;           // set when the file was refused rather than merely unreadable
};

/** Reads a reader's audio, up to maxSamples of it, into two channels: a mono source fills both, a
    source of more channels gives its first two. Nothing when the source has no samples or more than
    an int can count; refused when the reader fails to read it.

    The audio is read in blocks of demoReadBlock samples into a buffer that grows with them, so a
    length that the header only claims is never allocated ahead. `sourceRanDry`, when given, tells
    whether the reader has asked for input past the end of its file: from then on it holds nothing
    more than it has decoded, so a claim reaching more than a block further is refused. */
DemoRead readDemoInput (juce::AudioFormatReader& reader, int maxSamples = longestDemoInput,
                        const std::function<bool()>& sourceRanDry = {});

/** The audio file at `path` (relative paths start from the current folder), read as above; empty when
    the path is empty or names nothing that a basic audio format reads. These are refused with one
    line on standard error: anything but a regular file, which could block the caller for good; a
    file of more than mostDemoChannels channels; samples that JUCE's WAV and AIFF readers report
    without decoding (other than 8, 16, 24 or 32 bits, or floats of other than 32 bits); a file
    whose header claims more audio than the file holds; a WAV or AIFF file with a chunk that runs
    past its end; and a file whose reader fails to read it. */
juce::AudioBuffer<float> loadDemoInput (const juce::String& path);
