#pragma once

#include "TextCursor.h"

#include <juce_core/juce_core.h>

#include <optional>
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

/** What a numeric reference to a surrogate or to a value above U+10FFFF reads as. */
enum class UnusableReferences
{
    refuse,
    // U+FFFD; but a high surrogate followed by a reference to a low one reads as their character,
    // as JUCE writes a character beyond U+FFFF that a string holds as two surrogates.
    replace,
};

/** The pieces of XML that the hand-written readers of outside text share. Each step either moves
    on or gives up, and reads no further than the text: names of ASCII letters, digits and "_:-.",
    attribute values in either quote, and no references but XML's five named ones and numeric ones
    of a character other than 0 (for a surrogate or a value above U+10FFFF, see UnusableReferences). */
class XmlCursor : protected TextCursor
{
public:
    explicit XmlCursor (std::string_view textToRead, UnusableReferences unusable = UnusableReferences::refuse)
        : TextCursor { textToRead }, unusableReferences (unusable)
    {
    }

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

private:
    /** After '&': the name up to the next ';', which it moves past; nothing when no ';' comes soon enough. */
    std::optional<std::string_view> referenceName();
    /** The character of a high surrogate and the low one that the next reference holds, which is
        then read too; the high surrogate alone when no such reference follows. */
    char32_t pairedWithNextReference (char32_t high);

    const UnusableReferences unusableReferences;
};
