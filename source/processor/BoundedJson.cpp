#include "BoundedJson.h"

#include "TextCursor.h"
#include "Utf8.h"

#include <charconv>
#include <limits>
#include <string>

namespace
{
/** A recursive descent whose depth JsonBounds caps; each step either moves on or gives up. */
class BoundedJsonReader : private TextCursor
{
public:
    explicit BoundedJsonReader (std::string_view textToRead) : TextCursor { textToRead } {}

    juce::var read()
    {
        if (! isValidUtf8 (text))
            return {};

        skip ("\xef\xbb\xbf"); // a byte order mark
        skipSpace();
        if (peek() != '{' && peek() != '[')
            return {};

        juce::var document;
        if (! readValue (document, 0))
            return {};
        skipSpace();
        return position == text.size() ? document : juce::var();
    }

private:
    bool readValue (juce::var& value, int depth)
    {
        skipSpace();
        switch (peek())
        {
            case '{': return readObject (value, depth + 1);
            case '[': return readArray (value, depth + 1);
            case '"':
            {
                juce::String string;
                if (! readString (string))
                    return false;
                value = string;
                return true;
            }
            case 't': value = true;  return skip ("true");
            case 'f': value = false; return skip ("false");
            case 'n': value = juce::var(); return skip ("null");
            default:  return readNumber (value);
        }
    }

    bool readObject (juce::var& value, int depth)
    {
        if (depth > JsonBounds::deepestNesting)
            return false;

        ++position; // '{'
        juce::DynamicObject::Ptr object (new juce::DynamicObject());
        skipSpace();
        if (! skip ("}"))
        {
            for (;;)
            {
                skipSpace();
                juce::String key;
                if (peek() != '"' || ! readString (key) || key.isEmpty() || ++keys > JsonBounds::mostKeys)
                    return false;

                skipSpace();
                juce::var member;
                if (! skip (":") || ! readValue (member, depth))
                    return false;
                object->setProperty (key, member);

                skipSpace();
                if (skip ("}"))
                    break;
                if (! skip (","))
                    return false;
            }
        }
        value = juce::var (object.get());
        return true;
    }

    bool readArray (juce::var& value, int depth)
    {
        if (depth > JsonBounds::deepestNesting)
            return false;

        ++position; // '['
        juce::Array<juce::var> items;
        skipSpace();
        if (! skip ("]"))
        {
            for (;;)
            {
                juce::var item;
                if (! readValue (item, depth))
                    return false;
                items.add (item);

                skipSpace();
                if (skip ("]"))
                    break;
                if (! skip (","))
                    return false;
            }
        }
        value = items;
        return true;
    }

    bool readHexQuad (char32_t& unit)
    {
        if (text.size() - position < 4)
            return false;

        unit = 0;
        for (int i = 0; i < 4; ++i)
        {
            const int digit = juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (text[position++]));
            if (digit < 0)
                return false;
            unit = unit * 16 + static_cast<char32_t> (digit);
        }
        return true;
    }

    /** "\uXXXX", with a following "\uXXXX" when the first is a high surrogate and the second a low one. */
    bool readUnicodeEscape (std::string& decoded)
    {
        char32_t unit = 0;
        if (! readHexQuad (unit))
            return false;

        if (isHighSurrogate (unit))
        {
            const auto start = position;
            char32_t low = 0;
            if (skip ("\\u") && readHexQuad (low) && isLowSurrogate (low))
                unit = combineSurrogates (unit, low);
            else
                position = start;
        }
        return appendUtf8 (decoded, unit);
    }

    bool readString (juce::String& string)
    {
        ++position; // the opening quote
        std::string decoded;
        for (;;)
        {
            if (atEnd())
                return false;

            const char c = text[position++];
            if (c == '"')
                break;
            if (c == '\0')
                return false;
            if (c != '\\')
            {
                decoded += c;
                continue;
            }

            if (atEnd())
                return false;
            switch (text[position++])
            {
                case '"':  decoded += '"'; break;
                case '\\': decoded += '\\'; break;
                case '/':  decoded += '/'; break;
                case 'a':  decoded += '\a'; break;
                case 'b':  decoded += '\b'; break;
                case 'f':  decoded += '\f'; break;
                case 'n':  decoded += '\n'; break;
                case 'r':  decoded += '\r'; break;
                case 't':  decoded += '\t'; break;
                case 'u':
                    if (! readUnicodeEscape (decoded))
                        return false;
                    break;
                default: return false;
            }
        }
        string = juce::String::fromUTF8 (decoded.data(), static_cast<int> (decoded.size()));
        return true;
    }

    /** JSON's number grammar, read without a step that can overflow. */
    bool readNumber (juce::var& value)
    {
        const auto start = position;
        const auto digits = [this]
        {
            const auto first = position;
            while (! atEnd() && text[position] >= '0' && text[position] <= '9')
                ++position;
            return position > first;
        };

        skip ("-");
        if (! digits())
            return false;
        bool whole = true;
        if (skip ("."))
        {
            whole = false;
            if (! digits())
                return false;
        }
        if (peek() == 'e' || peek() == 'E')
        {
            whole = false;
            ++position;
            if (peek() == '+' || peek() == '-')
                ++position;
            if (! digits())
                return false;
        }

        const auto number = text.substr (start, position - start);
        if (number.size() > JsonBounds::longestNumber)
            return false;

        const auto* first = number.data();
        const auto* last = first + number.size();
        juce::int64 integer = 0;
        if (whole && std::from_chars (first, last, integer).ec == std::errc())
        {
            const bool fitsInt = integer >= std::numeric_limits<int>::min() && integer <= std::numeric_limits<int>::max();
            value = fitsInt ? juce::var (static_cast<int> (integer)) : juce::var (integer);
            return true;
        }

        double real = 0.0;
        if (std::from_chars (first, last, real).ec != std::errc())
            return false;
        value = real;
        return true;
    }

    int keys = 0;
};
} // namespace

juce::var parseBoundedJson (std::string_view text)
{
    return BoundedJsonReader (text).read();
}
