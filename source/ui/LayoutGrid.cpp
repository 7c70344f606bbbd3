// Places controls on a grid of equal cells with 8-pixel gaps, the layout of every page panel.
#include "LayoutGrid.h"

namespace zr::nb::ui
{
void layoutGrid (juce::Rectangle<int> area, const std::vector<juce::Component*>& components, int columns, int rowHeight)
{
    constexpr int gap = 8;

    if (components.empty() || columns <= 0)
        return;

    const int columnWidth = (area.getWidth() - gap * columns + gap) / columns;

    for (size_t i = 0; i < components.size(); ++i)
    {
        if (components[i] == nullptr)
            continue;

        const int column = (int) i % columns;
        const int row = (int) i / columns;
        components[i]->setBounds (area.getX() + (columnWidth + gap) * column, area.getY() + (rowHeight + gap) * row,
                                  juce::jmax (columnWidth, 0), juce::jmax (rowHeight, 0));
    }
}
} // namespace zr::nb::ui
