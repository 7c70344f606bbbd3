#pragma once

/** The index of the preset step places from current in a list of count presets, wrapping at both
    ends; a current index outside the list counts as the first preset. -1 when the list is empty.
    Never overflows, whatever current and step hold. */
constexpr int neighbourPreset (int current, int count, int step) noexcept
{
    if (count <= 0)
        return -1;

    const long long from = current >= 0 && current < count ? current : 0;
    const long long to = (from + step % count + count) % count;
    return static_cast<int> (to);
}
