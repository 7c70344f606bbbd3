/*
 * Parses JSON text into a juce::var by recursive descent over a TextCursor, refusing rather than
 * repairing anything it does not accept. read validates the whole text as UTF-8, then readValue
 * dispatches on the next character to readObject, readArray, readString, readLiteral or
 * readNumber. Each of these advances position and returns false to abandon the whole document. A
 * null destination means check only: the same grammar and bounds apply but nothing is built, which
 * is how dropped members and filtered array items are passed over. The key count and the key path
 * live in the reader, so they span the whole document.
 */
#include "BoundedJson.h"

#include "TextCursor.h"
#include "Utf8.h"

#include <charconv>
#include <limits>
#include <string>

namespace
{
/** A recursive descent whose depth JsonBounds caps; each step either moves on or gives up. A value
    is built only where the caller passes somewhere to put it, and checked everywhere. */
class BoundedJsonReader : private TextCursor
{
public:
    // The filter is held by reference and must outlive the reader; parseBoundedJson keeps both
    // within one call.
    BoundedJsonReader (std::string_view textToRead, const JsonMemberFilter& memberFilter)
        : TextCursor { textToRead }, keep (memberFilter)
    {
    }

    juce::var read()
    {
        // Checked up front, so the byte-wise string parsing below can copy bytes through unchanged
        // and keep multibyte sequences whole.
        if (! isValidUtf8 (text))
            return {};

        skip ("\xef\xbb\xbf"); // a byte order mark
        skipSpace();
        // A bare scalar at the top level, such as 42 or "x", is refused here before any parsing.
        if (peek() != '{' && peek() != '[')
            return {};

        juce::var document;
        if (! readValue (&document, 0))
            return {};
        skipSpace();
        // Anything but whitespace after the document, even a second value, voids it.
        return position == text.size() ? document : juce::var();
    }

private:
    /** Reads one value into `value`, or only checks it when `value` is null. */
    bool readValue (juce::var* value, int depth)
    {
        skipSpace();
        switch (peek())
        {
            case '{': return readObject (value, depth + 1);
            case '[': return readArray (value, depth + 1);
            case '"':
            {
                std::string string;
                if (! readString (string))
                    return false;
                if (value != nullptr)
                    *value = juce::String::fromUTF8 (string.data(), static_cast<int> (string.size()));
                return true;
            }
            case 't': return readLiteral ("true", true, value);
            case 'f': return readLiteral ("false", false, value);
            case 'n': return readLiteral ("null", {}, value);
            // Everything else, including the end of the text or a stray character, goes to
            // readNumber, which refuses it when no digit follows.
            default:  return readNumber (value);
        }
    }

    // The destination is written before the literal is matched; on a mismatch the false result
    // makes the caller drop the whole document, so that write is never seen.
    bool readLiteral (std::string_view literal, const juce::var& meaning, juce::var* value)
    {
        if (value != nullptr)
            *value = meaning;
        return skip (literal);
    }

    bool readObject (juce::var* value, int depth)
    {
        // Depth counts containers: readValue adds one on entering each, so the top-level container
        // is depth 1 and a seventeenth nested one is refused.
        if (depth > JsonBounds::deepestNesting)
            return false;

        ++position; // '{'
        // Null when only checking, so nothing is allocated for skipped objects.
        juce::DynamicObject::Ptr object (value != nullptr ? new juce::DynamicObject() : nullptr);
        skipSpace();
        if (! skip ("}"))
        {
            for (;;)
            {
                skipSpace();
                std::string key;
                // keys counts every key in the document, including those of skipped members, so a
                // filter cannot lift the bound of mostKeys.
                if (peek() != '"' || ! readString (key) || key.empty() || ++keys > JsonBounds::mostKeys)
                    return false;

                skipSpace();
                if (! skip (":") || ! readMember (object.get(), key, depth))
                    return false;

                skipSpace();
                if (skip ("}"))
                    break;
                if (! skip (","))
                    return false;
            }
        }
        // An empty object {} still yields a DynamicObject rather than void.
        if (value != nullptr)
            *value = juce::var (object.get());
        return true;
    }

    /** The value of one member, added to object when there is one and the filter keeps it. */
    bool readMember (juce::DynamicObject* object, const std::string& key, int depth)
    {
        // Nothing above this member is being built, so the filter is not asked and the path is not
        // extended.
        if (object == nullptr)
            return readValue (nullptr, depth);

        path.push_back (key);
        // An empty filter keeps every member; otherwise it sees the keys from the top down, e.g.
        // {"a":{"b":1}} asks about ["a"] and then ["a","b"].
        const bool kept = ! keep || keep (path);
        juce::var member;
        // A member the filter drops is still parsed to its end, so a fault inside it refuses the
        // document.
        const bool read = readValue (kept ? &member : nullptr, depth);
        // Popped whether or not the read succeeded, so the path matches the nesting again.
        path.pop_back();

        // setProperty replaces an existing property, which is how a repeated key keeps its last
        // value.
        if (read && kept)
            object->setProperty (juce::String::fromUTF8 (key.data(), static_cast<int> (key.size())), member);
        return read;
    }

    bool readArray (juce::var* value, int depth)
    {
        if (depth > JsonBounds::deepestNesting)
            return false;

        ++position; // '['
        // With a filter, items are checked but not stored, so the array comes out empty.
        const bool keepItems = value != nullptr && ! keep;
        juce::Array<juce::var> items;
        skipSpace();
        if (! skip ("]"))
        {
            for (;;)
            {
                juce::var item;
                if (! readValue (keepItems ? &item : nullptr, depth))
                    return false;
                if (keepItems)
                    items.add (item);

                skipSpace();
                if (skip ("]"))
                    break;
                if (! skip (","))
                    return false;
            }
        }
        if (value != nullptr)
            *value = items;
        return true;
    }

    bool readHexQuad (char32_t& unit)
    {
        // Fewer than four characters left means the escape is cut off by the end of the text.
        if (text.size() - position < 4)
            return false;

        unit = 0;
        for (int i = 0; i < 4; ++i)
        {
            const int digit = juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (text[position++]));
            if (digit < 0)
                return false;
            // Example: "00e9" gives digits 0, 0, 14, 9, building 0xE9.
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
            // Remembered so that a high surrogate without a low one after it leaves the following
            // text to be read as ordinary string content.
            const auto start = position;
            char32_t low = 0;
            if (skip ("\\u") && readHexQuad (low) && isLowSurrogate (low))
                unit = combineSurrogates (unit, low);
            else
                position = start;
        }
        return appendUtf8 (decoded, unit);
    }

    bool readString (std::string& decoded)
    {
        // Callers reach this only with position on a quote.
        ++position; // the opening quote
        for (;;)
        {
            if (atEnd())
                return false;

            const char c = text[position++];
            if (c == '"')
                return true;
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
                // Any other escaped character refuses the string.
                default: return false;
            }
        }
    }

    /** JSON's number grammar, read without a step that can overflow. */
    bool readNumber (juce::var* value)
    {
        const auto start = position;
        const auto digits = [this]
        {
            const auto first = position;
            while (! atEnd() && text[position] >= '0' && text[position] <= '9')
                ++position;
            return position > first;
        };

        // The minus is optional; a plus or a leading dot is not taken, since digits must follow at
        // once.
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
        // An exponent marks the number as not whole even for 1e2, so it is read as a double.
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
        // from_chars fails on an integer outside int64's range, which then falls through to the
        // double parse; e.g. 3000000000 fits int64 but not int and becomes an int64 var.
        if (whole && std::from_chars (first, last, integer).ec == std::errc())
        {
            const bool fitsInt = integer >= std::numeric_limits<int>::min() && integer <= std::numeric_limits<int>::max();
            if (value != nullptr)
                *value = fitsInt ? juce::var (static_cast<int> (integer)) : juce::var (integer);
            return true;
        }

        double real = 0.0;
        // A value beyond a double's range, e.g. 1e400, makes from_chars report an error, refusing
        // the document.
        if (std::from_chars (first, last, real).ec != std::errc())
            return false;
        if (value != nullptr)
            *value = real;
        return true;
    }

    const JsonMemberFilter& keep;
    std::vector<std::string> path; // the keys down to the member being read
    int keys = 0;
};
} // namespace

juce::var parseBoundedJson (std::string_view text, const JsonMemberFilter& keep)
{
    // A fresh reader per call, so the key count and path start empty.
    return BoundedJsonReader (text, keep).read();
}
