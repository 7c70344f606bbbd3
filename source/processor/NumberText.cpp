#include "NumberText.h"

#include "TextCursor.h"

#include <charconv>
#include <system_error>

std::optional<double> leadingNumber (std::string_view text)
{
    TextCursor cursor { text };
    cursor.skipSpace();

    // from_chars takes a '-' but not a '+'; a second sign is no number.
    if (cursor.skip ("+") && cursor.peek() == '-')
        return std::nullopt;

    double value = 0.0;
    const auto* first = text.data() + cursor.position;
    const auto result = std::from_chars (first, text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr == first)
        return std::nullopt;
    return value;
}
