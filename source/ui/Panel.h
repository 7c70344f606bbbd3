// The rounded, titled panel that both editor pages draw their controls on.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zr::nb::ui
{
/** Draws a panel over `area`, with `title` in its top strip unless empty, and returns the area
    left for its content. */
juce::Rectangle<int> drawPanel (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title);
} // namespace zr::nb::ui
