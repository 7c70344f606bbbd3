#include "DemoInput.h"

#include <cstdio>
#include <limits>

namespace
{
/** True when the reader decodes plain samples, whose size the file must then hold in full. */
bool isUncompressed (const juce::AudioFormatReader& reader)
{
    return reader.getFormatName() == "WAV file" || reader.getFormatName() == "AIFF file";
}

bool claimsMoreThanTheFileHolds (const juce::AudioFormatReader& reader, const juce::File& file)
{
    const auto bytesPerFrame = static_cast<juce::int64> (reader.numChannels) * (reader.bitsPerSample / 8);
    if (! isUncompressed (reader) || bytesPerFrame <= 0)
        return false;

    // No overflow: the length is at most an int's range once readDemoInput accepts it.
    const auto length = std::min (reader.lengthInSamples, static_cast<juce::int64> (std::numeric_limits<int>::max()));
    return length * bytesPerFrame > file.getSize();
}
} // namespace

juce::AudioBuffer<float> readDemoInput (juce::AudioFormatReader& reader, int maxSamples)
{
    const auto length = reader.lengthInSamples;
    if (reader.numChannels == 0 || length <= 0 || length > std::numeric_limits<int>::max())
        return {};

    juce::AudioBuffer<float> buffer (2, static_cast<int> (std::min (length, static_cast<juce::int64> (maxSamples))));
    if (! reader.read (&buffer, 0, buffer.getNumSamples(), 0, true, true))
        return {};

    return buffer;
}

juce::AudioBuffer<float> loadDemoInput (const juce::String& path)
{
    if (path.isEmpty())
        return {};

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    if (! file.existsAsFile())
        return {};

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};

    if (claimsMoreThanTheFileHolds (*reader, file))
    {
        std::fprintf (stderr, "Nimbra: demo input %s not used: its header claims more audio than the file holds\n",
                      file.getFullPathName().toRawUTF8());
        return {};
    }
    return readDemoInput (*reader);
}
