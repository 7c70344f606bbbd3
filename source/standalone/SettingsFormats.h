#pragma once

#include "XmlCursor.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string_view>
#include <vector>

/** Bounds that the settings files of JUCE's standalone shell stay far within: they hold a few
    kilobytes, most of it the plug-in's saved state in base64. */
struct SettingsBounds
{
    static constexpr size_t largestFile = 4 << 20;     // bytes on disk, and once inflated
    static constexpr int deepestNesting = 32;          // elements, the root's included
    static constexpr int mostValues = 1024;            // JUCE looks each key up among all the others
    // Characters of an audio channel mask, one per channel: JUCE offers at most 256 channels of an
    // ALSA device, and a JACK server has at most 4,096 ports.
    static constexpr int longestChannelMask = 4096;
};

/** One value of a settings file, as juce::PropertiesFile would hold it. */
struct SettingsValue
{
    juce::String key;
    juce::String value;                  // empty when the value is an element
    std::optional<XmlStartTag> element;  // the start tag of a value written as an XML element, which JUCE keeps as its text
};

/** The values of a settings file, or why it cannot be read safely. */
struct SettingsRead
{
    std::vector<SettingsValue> values;
    juce::String problem; // empty when the file was read
};

/** Reads the bytes of a settings file in each format that juce::PropertiesFile reads, told apart as
    it tells them: "PROP" and a count of key and value strings, each ending in a zero byte; "CPRP"
    and a zlib stream of the same; or else XML, a "PROPERTIES" root of "VALUE" children, each with a
    "name" and either a "val" or one element.

    By this reader alone and within SettingsBounds, so that nothing JUCE would trip over reaches it:
    a file that JUCE would read only in part, or not at all, is refused too. Keys and values must be
    UTF-8, keys not empty, and the count must match the strings that follow. The XML is read as
    XmlOutline reads it. */
SettingsRead readSettings (std::string_view bytes);
