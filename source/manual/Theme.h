#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zr::manual
{
/** The six colours the manual viewer draws with; the editor passes its own palette. */
struct Theme
{
    juce::Colour background;
    juce::Colour panel;
    juce::Colour text;
    juce::Colour dim;
    juce::Colour accent;
    juce::Colour rule;
};
} // namespace zr::manual
