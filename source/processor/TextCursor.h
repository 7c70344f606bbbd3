#pragma once

#include <string_view>

/** A read position in text from outside, for the small readers that parse it by hand: every step
    stays within the text. */
struct TextCursor
{
    std::string_view text;
    size_t position = 0;

    bool atEnd() const { return position >= text.size(); }
    char peek() const { return atEnd() ? '\0' : text[position]; }

    /** Moves past `expected` when the text continues with it. */
    bool skip (std::string_view expected)
    {
        if (text.substr (position, expected.size()) != expected)
            return false;
        position += expected.size();
        return true;
    }

    static bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    void skipSpace()
    {
        while (! atEnd() && isSpace (text[position]))
            ++position;
    }
};
