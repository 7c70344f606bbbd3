#include "NumberText.h"

#include <charconv>
#include <system_error>

std::optional<double> leadingNumber (std::string_view text)
{
    size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t' || text[start] == '\n' || text[start] == '\r'))
        ++start;

    // from_chars takes a '-' but not a '+'; a second sign is no number.
    if (start < text.size() && text[start] == '+' && (start + 1 == text.size() || text[start + 1] != '-'))
        ++start;

    double value = 0.0;
    const auto* first = text.data() + start;
    const auto result = std::from_chars (first, text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr == first)
        return std::nullopt;
    return value;
}
