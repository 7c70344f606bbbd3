#pragma once

#include <string>
#include <string_view>

/** What stands in for a character that text from outside names but cannot hold. */
constexpr char32_t replacementCharacter = 0xfffd;

constexpr bool isSurrogate (char32_t unit) { return unit >= 0xd800 && unit <= 0xdfff; }
constexpr bool isHighSurrogate (char32_t unit) { return unit >= 0xd800 && unit <= 0xdbff; }
constexpr bool isLowSurrogate (char32_t unit) { return unit >= 0xdc00 && unit <= 0xdfff; }

/** The character that a high and a low surrogate stand for together. */
constexpr char32_t combineSurrogates (char32_t high, char32_t low)
{
    return 0x10000 + ((high - 0xd800) << 10) + (low - 0xdc00);
}

/** True when text is well-formed UTF-8: no stray or missing continuation bytes, no overlong forms,
    no surrogates, nothing above U+10FFFF. */
bool isValidUtf8 (std::string_view text);

/** Appends one code point as UTF-8, or U+FFFD in place of a surrogate or a value above U+10FFFF.
    False, with nothing appended, for 0: JUCE's strings end there. */
bool appendUtf8 (std::string& text, char32_t codePoint);

/** text as well-formed UTF-8. Each sequence of a lead byte and the continuation bytes it announces
    is one character, as JUCE's strings read it; one that is malformed, overlong or above U+10FFFF,
    a lone surrogate, a stray continuation byte and a zero byte each become U+FFFD. A surrogate pair
    written as two sequences, as a JUCE string may hold it, becomes its character. */
std::string validUtf8 (std::string_view text);

/** UTF-16, as Windows names files, as well-formed UTF-8: an unpaired surrogate becomes U+FFFD. */
std::string utf8FromUtf16 (std::u16string_view units);
