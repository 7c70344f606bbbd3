#pragma once

#include <optional>
#include <string_view>

/** The number that text starts with, read the same way in every locale and without any step that
    can overflow: leading spaces and one '+' are skipped, and what follows the number is ignored.
    Nothing when no number starts there or its magnitude lies beyond a double's range; "nan" and
    "inf" read as themselves. */
std::optional<double> leadingNumber (std::string_view text);
