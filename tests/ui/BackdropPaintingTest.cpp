// The meters' bars and the help bar's idle sentence.
#include "BackdropPainting.h"
#include "Palette.h"

#include <gtest/gtest.h>

#include <limits>

namespace zr::nb::ui
{
namespace
{
// Each row pins `meterBar` at one level. Width is 30 px times the square root of the level, so
// 0.25 gives 30 * 0.5 = 15 px. Width stays within 0 to 30 px: negative levels and NaN give an
// empty bar, and 1.5 and infinity a full one. The colour turns from sea green to coral between
// 0.98 and 0.99.
TEST (Meter, BarWidthAndColourFollowTheLevel)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float level, width;
        juce::Colour colour;
    } cases[] = {
        { 0.0f, 0.0f, palette::seaGreen },
        { 0.25f, 15.0f, palette::seaGreen },
        { 0.98f, 30.0f * std::sqrt (0.98f), palette::seaGreen },
        { 0.99f, 30.0f * std::sqrt (0.99f), palette::coral },
        { 1.0f, 30.0f, palette::coral },
        { 1.5f, 30.0f, palette::coral },
        { -0.5f, 0.0f, palette::seaGreen },
        { nan, 0.0f, palette::seaGreen },
        { std::numeric_limits<float>::infinity(), 30.0f, palette::coral },
    };
    for (const auto& c : cases)
    {
        // Width and colour are checked separately, and each failure names its level, so a NaN row
        // still shows which input failed.
        const auto bar = meterBar (c.level);
        EXPECT_FLOAT_EQ (bar.width, c.width) << "level " << c.level;
        EXPECT_EQ (bar.colour, c.colour) << "level " << c.level;
    }
}

// The load is shown times 100 with one decimal, after three spaces. For example 0.1234 becomes
// 12.34 and then "12.3 %", and 1.0 becomes "100.0 %".
TEST (HelpBar, IdleSentenceShowsTheCpuLoadAsAPercentage)
{
    const std::pair<float, const char*> cases[] = {
        { 0.05f, "Hover over a control to see what it does.   CPU 5.0 %" },
        { 0.0f, "Hover over a control to see what it does.   CPU 0.0 %" },
        { 1.0f, "Hover over a control to see what it does.   CPU 100.0 %" },
        { 0.1234f, "Hover over a control to see what it does.   CPU 12.3 %" },
    };
    for (const auto& [load, text] : cases)
        EXPECT_EQ (idleHelpText (load), text);
}
} // namespace
} // namespace zr::nb::ui
