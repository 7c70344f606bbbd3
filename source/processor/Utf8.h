#pragma once

#include <string>
#include <string_view>

/** True when text is well-formed UTF-8: no stray or missing continuation bytes, no overlong forms,
    no surrogates, nothing above U+10FFFF. */
bool isValidUtf8 (std::string_view text);

/** Appends one code point as UTF-8; false, with nothing appended, for 0, a surrogate or a value above U+10FFFF. */
bool appendUtf8 (std::string& text, char32_t codePoint);
