/*
 * Decodes and encodes UTF-8 by hand. decodeSequence reads one lead byte and the continuation bytes
 * it announces into a code point, and the public functions build on it: isValidUtf8 only checks,
 * validUtf8 rebuilds text with U+FFFD in place of what cannot be decoded, and utf8FromUtf16
 * converts from UTF-16 units. Both builders emit every character through appendUtf8, which refuses
 * 0 and is then given U+FFFD instead, so their output never holds a zero byte.
 */
#include "Utf8.h"

#include <optional>

namespace
{
/** The character that the sequence at `at` encodes, surrogates included; nothing when the sequence
    is malformed, overlong or above U+10FFFF. Moves `at` past the lead byte and the continuation
    bytes that follow it, up to as many as the lead byte announces. */
std::optional<char32_t> decodeSequence (std::string_view text, size_t& at)
{
    // Callers only call with at < text.size(), so this read stays inside the text.
    const auto lead = static_cast<unsigned char> (text[at++]);
    if (lead < 0x80)
        return lead;

    // For example, C3 A9 gives lead & 0xe0 == 0xc0, so extra 1 and codePoint 0x03; the loop makes
    // (0x03 << 6) | 0x29 = 0xe9, which is at least 0x80, so U+00E9. C0 80 decodes to 0, below
    // smallest, and is refused as overlong.
    size_t extra = 0;
    char32_t codePoint = 0, smallest = 0;
    if ((lead & 0xe0) == 0xc0)
        extra = 1, codePoint = lead & 0x1fu, smallest = 0x80;
    else if ((lead & 0xf0) == 0xe0)
        extra = 2, codePoint = lead & 0x0fu, smallest = 0x800;
    else if ((lead & 0xf8) == 0xf0)
        extra = 3, codePoint = lead & 0x07u, smallest = 0x10000;
    else
        return std::nullopt;

    for (size_t k = 0; k < extra; ++k)
    {
        // A missing continuation byte is not consumed, so the caller's next step starts at it. A
        // stray continuation byte as lead falls into the else above, and only that byte is
        // consumed.
        if (at == text.size() || (static_cast<unsigned char> (text[at]) & 0xc0) != 0x80)
            return std::nullopt;
        codePoint = (codePoint << 6) | (static_cast<unsigned char> (text[at++]) & 0x3fu);
    }

    // F4 90 80 80 decodes to 0x110000 and is refused here.
    if (codePoint < smallest || codePoint > 0x10ffff)
        return std::nullopt;
    return codePoint;
}
} // namespace

bool isValidUtf8 (std::string_view text)
{
    for (size_t at = 0; at < text.size();)
    {
        // Plain ASCII needs no decoding.
        if (static_cast<unsigned char> (text[at]) < 0x80) // most of any text we read
        {
            ++at;
            continue;
        }

        const auto codePoint = decodeSequence (text, at);
        // decodeSequence accepts surrogates, for validUtf8's sake; here they make the text
        // invalid.
        if (! codePoint || isSurrogate (*codePoint))
            return false;
    }
    return true;
}

bool appendUtf8 (std::string& text, char32_t codePoint)
{
    if (codePoint == 0)
        return false;
    // Replaced rather than refused, so the caller always gets a character appended.
    if (codePoint > 0x10ffff || isSurrogate (codePoint))
        codePoint = replacementCharacter;

    const auto byte = [&text] (char32_t bits) { text += static_cast<char> (bits); };
    if (codePoint < 0x80)
    {
        byte (codePoint);
    }
    else if (codePoint < 0x800)
    {
        byte (0xc0 | (codePoint >> 6));
        byte (0x80 | (codePoint & 0x3f));
    }
    else if (codePoint < 0x10000)
    {
        byte (0xe0 | (codePoint >> 12));
        byte (0x80 | ((codePoint >> 6) & 0x3f));
        byte (0x80 | (codePoint & 0x3f));
    }
    else
    {
        // U+1F600 gives F0 9F 98 80: 0x1F600 >> 18 is 0, (>> 12) & 0x3f is 0x1F, (>> 6) & 0x3f is
        // 0x18, & 0x3f is 0.
        byte (0xf0 | (codePoint >> 18));
        byte (0x80 | ((codePoint >> 12) & 0x3f));
        byte (0x80 | ((codePoint >> 6) & 0x3f));
        byte (0x80 | (codePoint & 0x3f));
    }
    return true;
}

std::string validUtf8 (std::string_view text)
{
    std::string valid;
    valid.reserve (text.size());
    for (size_t at = 0; at < text.size();)
    {
        // decodeSequence has moved at past at least the lead byte, so the loop always progresses.
        auto codePoint = decodeSequence (text, at).value_or (replacementCharacter);
        // The next sequence is decoded on a copy and taken only when it is a low surrogate;
        // otherwise the next iteration reads it itself. ED A0 BD ED B8 80 decode to D83D and DE00,
        // which combine into U+1F600.
        if (isHighSurrogate (codePoint) && at < text.size())
        {
            auto next = at;
            const auto low = decodeSequence (text, next);
            if (low && isLowSurrogate (*low))
                codePoint = combineSurrogates (codePoint, *low), at = next;
        }

        // A surrogate left unpaired becomes U+FFFD inside appendUtf8; only a zero byte returns
        // false.
        if (! appendUtf8 (valid, codePoint))
            appendUtf8 (valid, replacementCharacter);
    }
    return valid;
}

std::string utf8FromUtf16 (std::u16string_view units)
{
    std::string text;
    text.reserve (units.size());
    for (size_t at = 0; at < units.size(); ++at)
    {
        char32_t codePoint = units[at];
        // D83D followed by DE00 combines into U+1F600 and consumes both units; a lone surrogate
        // stays as it is and appendUtf8 replaces it.
        if (isHighSurrogate (codePoint) && at + 1 < units.size() && isLowSurrogate (units[at + 1]))
            codePoint = combineSurrogates (codePoint, units[++at]);

        if (! appendUtf8 (text, codePoint))
            appendUtf8 (text, replacementCharacter);
    }
    return text;
}
