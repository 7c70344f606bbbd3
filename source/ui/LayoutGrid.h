// Places controls on a grid of equal cells with 8-pixel gaps, the layout of every page panel.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace zr::nb::ui
{
/** Fills `area` row by row, `columns` cells wide and `rowHeight` high; the pixels a whole column
    cannot use stay empty at the right. A null entry keeps its cell empty. */
void layoutGrid (juce::Rectangle<int> area, const std::vector<juce::Component*>& components, int columns, int rowHeight);
} // namespace zr::nb::ui
