#include "StateBlockReader.h"

#include "TextCursor.h"
#include "Utf8.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace
{
constexpr juce::uint32 xmlMagic = 0x21324356; // "VC2!"
constexpr size_t headerBytes = 8;
constexpr size_t longestCharacterReference = 8; // "#x10FFFF"

bool isNameStart (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

bool isNameCharacter (char c)
{
    return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

/** A one-pass reader of the flat document; every step either moves on or gives up. */
class FlatXmlReader : private TextCursor
{
public:
    explicit FlatXmlReader (std::string_view textToRead) : TextCursor { textToRead } {}

    std::optional<StateDocument> read()
    {
        skip ("\xef\xbb\xbf"); // a byte order mark
        skipSpace();
        if (skip ("<?xml") && ! skipDeclaration())
            return std::nullopt;
        skipSpace();

        StateDocument document;
        bool rootIsEmpty = false;
        if (! readStartTag (document.root, rootIsEmpty))
            return std::nullopt;

        if (! rootIsEmpty)
        {
            for (;;)
            {
                skipSpace();
                if (skip ("</"))
                {
                    if (! readEndTag (document.root.tag))
                        return std::nullopt;
                    break;
                }

                StateElement child;
                bool childIsEmpty = false;
                if (! readStartTag (child, childIsEmpty))
                    return std::nullopt;

                // Our children never hold anything: only their end tag may follow.
                if (! childIsEmpty)
                {
                    skipSpace();
                    if (! skip ("</") || ! readEndTag (child.tag))
                        return std::nullopt;
                }
                document.children.push_back (std::move (child));
            }
        }

        skipSpace();
        if (position != text.size())
            return std::nullopt;
        return document;
    }

private:
    /** After "<?xml": plain attributes up to "?>", nothing that opens markup. */
    bool skipDeclaration()
    {
        const auto end = text.find ("?>", position);
        if (end == std::string_view::npos)
            return false;

        const auto content = text.substr (position, end - position);
        if (content.find_first_of ("<>&") != std::string_view::npos)
            return false;
        position = end + 2;
        return true;
    }

    bool readName (juce::String& name)
    {
        if (! isNameStart (peek()))
            return false;

        const auto start = position;
        while (! atEnd() && isNameCharacter (text[position]))
            ++position;
        name = juce::String (text.data() + start, position - start);
        return true;
    }

    bool readStartTag (StateElement& element, bool& isEmpty)
    {
        if (! skip ("<") || ! readName (element.tag))
            return false;

        for (;;)
        {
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

    bool readEndTag (const juce::String& expectedName)
    {
        juce::String name;
        if (! readName (name) || name != expectedName)
            return false;
        skipSpace();
        return skip (">");
    }

    bool readQuotedValue (juce::String& value)
    {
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

    /** After '&': one of XML's five named references or a numeric one, up to its ';'. */
    bool readReference (std::string& decoded)
    {
        const auto length = text.substr (position, longestCharacterReference + 1).find (';');
        if (length == std::string_view::npos)
            return false;

        const auto name = text.substr (position, length);
        position += length + 1;

        static constexpr std::pair<std::string_view, char> named[] {
            { "amp", '&' }, { "lt", '<' }, { "gt", '>' }, { "quot", '"' }, { "apos", '\'' },
        };
        for (const auto& [entity, character] : named)
        {
            if (name == entity)
            {
                decoded += character;
                return true;
            }
        }

        if (name.size() < 2 || name[0] != '#')
            return false;

        const bool hex = name[1] == 'x';
        const auto digits = name.substr (hex ? 2 : 1);
        if (digits.empty())
            return false;

        char32_t codePoint = 0; // at most 7 digits: cannot overflow
        for (const char c : digits)
        {
            const int digit = hex ? juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (c))
                                  : (c >= '0' && c <= '9' ? c - '0' : -1);
            if (digit < 0)
                return false;
            codePoint = codePoint * (hex ? 16u : 10u) + static_cast<char32_t> (digit);
        }
        return appendUtf8 (decoded, codePoint);
    }
};
} // namespace

const juce::String* StateElement::attribute (const juce::String& name) const
{
    for (const auto& [key, value] : attributes)
        if (key == name)
            return &value;
    return nullptr;
}

std::optional<StateDocument> readStateBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= static_cast<int> (headerBytes))
        return std::nullopt;

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != xmlMagic)
        return std::nullopt;

    const auto length = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (length <= 0)
        return std::nullopt;

    const auto available = std::min (static_cast<size_t> (sizeInBytes) - headerBytes, static_cast<size_t> (length));
    std::string_view text (bytes + headerBytes, available);
    text = text.substr (0, text.find ('\0'));

    if (text.size() > largestStateText || ! isValidUtf8 (text))
        return std::nullopt;

    return FlatXmlReader (text).read();
}
