#pragma once

#include "TextCursor.h"

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

/** An element's start tag as read: its tag and its attributes in document order. */
struct XmlStartTag
{
    juce::String tag;
    std::vector<std::pair<juce::String, juce::String>> attributes;

    /** The first attribute of that name, or null. */
    const juce::String* attribute (const juce::String& name) const;
};

/** The pieces of XML that the hand-written readers of outside text share. Each step either moves
    on or gives up, and reads no further than the text: names of ASCII letters, digits and "_:-.",
    attribute values in either quote, and no references but XML's five named ones and numeric ones
    of a character other than 0 or a surrogate. */
class XmlCursor : protected TextCursor
{
public:
    explicit XmlCursor (std::string_view textToRead) : TextCursor { textToRead } {}

protected:
    /** After "<?xml": plain attributes up to "?>", nothing that opens markup. */
    bool skipDeclaration();
    bool readName (juce::String& name);
    /** From "<" up to and including ">" or "/>"; isEmpty tells which. */
    bool readStartTag (XmlStartTag& element, bool& isEmpty);
    /** After "</": the name, which must be expectedName, and ">". */
    bool readEndTag (const juce::String& expectedName);
    bool readQuotedValue (juce::String& value);
    /** After '&': one reference up to its ';', appended to decoded as UTF-8. */
    bool readReference (std::string& decoded);
};
