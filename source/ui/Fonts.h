// The one place that turns a height and a style into a font of the default typeface.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zr::nb::ui
{
inline juce::Font plainFont (float height) { return juce::Font (height, juce::Font::plain); }
inline juce::Font boldFont (float height) { return juce::Font (height, juce::Font::bold); }
} // namespace zr::nb::ui
