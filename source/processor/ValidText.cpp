#include "ValidText.h"

#include "Utf8.h"

#include <string>
#include <string_view>

juce::String withValidUtf8 (const juce::String& text)
{
    // The raw bytes, up to the terminating zero: the one view of a malformed string that JUCE
    // gives without stepping through its characters.
    const std::string_view bytes (text.toRawUTF8());
    if (isValidUtf8 (bytes))
        return text;

    const auto valid = validUtf8 (bytes);
    return juce::String::fromUTF8 (valid.data(), static_cast<int> (valid.size()));
}
