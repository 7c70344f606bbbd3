#include "DemoInput.h"

#include <limits>

juce::AudioBuffer<float> readDemoInput (juce::AudioFormatReader& reader)
{
    const auto length = reader.lengthInSamples;
    if (reader.numChannels == 0 || length <= 0 || length > std::numeric_limits<int>::max())
        return {};

    juce::AudioBuffer<float> buffer (2, static_cast<int> (length));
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

    return readDemoInput (*reader);
}
