// The meter bar for a level, the help bar's idle sentence and the logo's birds.
#include "BackdropPainting.h"

#include "Palette.h"

#include <cmath>

namespace zr::nb::ui
{
MeterBar meterBar (float level) noexcept
{
    constexpr float trackWidth = 30.0f;
    // A level of 0.25 has a root of 0.5, which fills 15 of the 30 units.
    const float root = std::sqrt (level);
    // A NaN or negative level gives a NaN root, which fails the comparison, so the bar is empty.
    const float width = root >= 0.0f ? trackWidth * std::min (root, 1.0f) : 0.0f;
    return { width, level > 0.98f ? palette::coral : palette::seaGreen };
}

juce::String idleHelpText (float cpuLoad)
{
    // A load of 0.123 reads "CPU 12.3 %".
    return "Hover over a control to see what it does.   CPU " + juce::String (cpuLoad * 100.0f, 1) + " %";
}

juce::Path logoBirds()
{
    juce::Path birds;
    for (int i = 0; i < 3; ++i)
    {
        // The birds sit at x 26, 37 and 48; the middle one is 6 units higher. Their sizes shrink
        // from 5 to 3.
        const float x = 26.0f + 11.0f * static_cast<float> (i);
        const float y = 30.0f - 6.0f * static_cast<float> (i % 2);
        const float s = 5.0f - static_cast<float> (i);

        birds.startNewSubPath (x - s, y - 0.45f * s);
        birds.quadraticTo (x - 0.35f * s, y - 0.7f * s, x, y);
        birds.quadraticTo (x + 0.35f * s, y - 0.7f * s, x + s, y - 0.45f * s);
    }
    return birds;
}
} // namespace zr::nb::ui
