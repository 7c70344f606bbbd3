/*
 * Reads, a step at a time over the TextCursor's text, the pieces of XML that the readers of
 * outside text need. readStartTag drives readName and readQuotedValue; readQuotedValue gathers a
 * value's bytes in a std::string, hands each '&' to readReference, and makes one juce::String at
 * the end. readReference goes through referenceName and numericReference, and under
 * UnusableReferences::replace pairedWithNextReference may read one reference ahead to join a
 * surrogate pair. A method that returns false may leave position part-way through what it read.
 */
#include "XmlCursor.h"

#include "Utf8.h"

namespace
{
constexpr size_t longestCharacterReference = 8; // "#x10FFFF"

// ASCII only, so any name holding another character is refused.
bool isNameStart (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

bool isNameCharacter (char c)
{
    return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

/** The code point of "#digits" or "#xdigits"; nothing when the name is not one. */
std::optional<char32_t> numericReference (std::string_view name)
{
    // "#" alone is refused here; "#x" alone by the empty digits below.
    if (name.size() < 2 || name[0] != '#')
        return std::nullopt;

    // Only a lowercase 'x': "#X41" is read as decimal and refused at the 'X'.
    const bool hex = name[1] == 'x';
    const auto digits = name.substr (hex ? 2 : 1);
    if (digits.empty())
        return std::nullopt;

    char32_t codePoint = 0; // at most 7 digits: cannot overflow
    for (const char c : digits)
    {
        // A digit value below zero marks a character that is not a digit of the base, for example
        // "#x4G".
        const int digit = hex ? juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (c))
                              : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (digit < 0)
            return std::nullopt;
        codePoint = codePoint * (hex ? 16u : 10u) + static_cast<char32_t> (digit);
    }
    return codePoint;
}
} // namespace

const juce::String* XmlStartTag::attribute (const juce::String& name) const
{
    // Duplicated names are all kept; the first one found wins.
    for (const auto& [key, value] : attributes)
        if (key == name)
            return &value;
    return nullptr;
}

bool XmlCursor::skipDeclaration()
{
    // The declaration's content is not parsed, only kept free of markup characters; text past "?>"
    // is left for the caller.
    const auto end = text.find ("?>", position);
    if (end == std::string_view::npos)
        return false;

    const auto content = text.substr (position, end - position);
    if (content.find_first_of ("<>&") != std::string_view::npos)
        return false;
    position = end + 2;
    return true;
}

bool XmlCursor::readName (juce::String& name)
{
    if (! isNameStart (peek()))
        return false;

    const auto start = position;
    while (! atEnd() && isNameCharacter (text[position]))
        ++position;
    name = juce::String (text.data() + start, position - start);
    return true;
}

bool XmlCursor::readStartTag (XmlStartTag& element, bool& isEmpty)
{
    if (! skip ("<") || ! readName (element.tag))
        return false;

    for (;;)
    {
        // Noted before the skip so that an attribute must follow whitespace: <a b="1"c="2"> is
        // refused at c.
        const bool spaced = isSpace (peek());
        skipSpace();
        if (skip ("/>"))
        {
            isEmpty = true;
            return true;
        }
        if (skip (">"))
        {
            isEmpty = false;
            return true;
        }

        juce::String name, value;
        // Checked only after the end markers, so <a> and <a/> need no space.
        if (! spaced || ! readName (name))
            return false;
        skipSpace();
        if (! skip ("="))
            return false;
        skipSpace();
        if (! readQuotedValue (value))
            return false;
        element.attributes.emplace_back (std::move (name), std::move (value));
    }
}

bool XmlCursor::readEndTag (const juce::String& expectedName)
{
    juce::String name;
    // No space may come between "</" and the name; space before ">" is allowed.
    if (! readName (name) || name != expectedName)
        return false;
    skipSpace();
    return skip (">");
}

bool XmlCursor::readQuotedValue (juce::String& value)
{
    // Either quote may open the value, and the other quote may then appear inside it.
    const char quote = peek();
    if (quote != '"' && quote != '\'')
        return false;
    ++position;

    std::string decoded;
    for (;;)
    {
        if (atEnd())
            return false;

        const char c = text[position++];
        if (c == quote)
            break;
        // '<' ends the read with false inside a value, while '>' is kept as a plain byte.
        if (c == '<')
            return false;
        if (c != '&')
            decoded += c;
        else if (! readReference (decoded))
            return false;
    }

    value = juce::String::fromUTF8 (decoded.data(), static_cast<int> (decoded.size()));
    return true;
}

bool XmlCursor::readReference (std::string& decoded)
{
    // position has moved past the ';' even if the name then matches nothing; the false makes the
    // value fail.
    const auto name = referenceName();
    if (! name)
        return false;

    // Matched case-sensitively: "&AMP;" is refused.
    static constexpr std::pair<std::string_view, char> named[] {
        { "amp", '&' }, { "lt", '<' }, { "gt", '>' }, { "quot", '"' }, { "apos", '\'' },
    };
    for (const auto& [entity, character] : named)
    {
        if (*name == entity)
        {
            decoded += character;
            return true;
        }
    }

    auto codePoint = numericReference (*name);
    if (! codePoint)
        return false;
    // Under replace, "&#xD83D;&#xDE00;" becomes U+1F600, "&#xD83D;" alone and "&#x110000;" each
    // become U+FFFD.
    if (isSurrogate (*codePoint) || *codePoint > 0x10ffff)
    {
        if (unusableReferences == UnusableReferences::refuse)
            return false;
        if (isHighSurrogate (*codePoint))
            codePoint = pairedWithNextReference (*codePoint);
    }
    // "&#0;" refuses the whole value, in either mode.
    return appendUtf8 (decoded, *codePoint); // U+FFFD for what is still unusable; false for 0
}

std::optional<std::string_view> XmlCursor::referenceName()
{
    // The window is nine characters, so "#x10FFFF;" just fits; a ';' further on gives nothing.
    // "&;" yields an empty name, which neither the named list nor numericReference accepts.
    const auto length = text.substr (position, longestCharacterReference + 1).find (';');
    if (length == std::string_view::npos)
        return std::nullopt;

    const auto name = text.substr (position, length);
    position += length + 1;
    return name;
}

char32_t XmlCursor::pairedWithNextReference (char32_t high)
{
    // Saved so that a following reference that is not a low surrogate is put back for the value
    // loop to read on its own.
    const auto start = position;
    if (skip ("&"))
    {
        const auto name = referenceName();
        const auto low = name ? numericReference (*name) : std::nullopt;
        if (low && isLowSurrogate (*low))
            return combineSurrogates (high, *low);
    }
    position = start;
    return high;
}
