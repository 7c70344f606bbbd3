// The preset menu: one submenu per category.
#include "PresetMenu.h"

#include <map>

namespace zr::nb::ui
{
juce::PopupMenu buildPresetMenu (const PresetList& presets, int currentProgram)
{
    // categoryOrder keeps each category at its first appearance in the list; the map alone would
    // hand its keys back in sorted order.
    juce::StringArray categoryOrder;
    std::map<juce::String, juce::PopupMenu> submenus;

    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& preset = presets[i];
        categoryOrder.addIfNotAlreadyThere (preset.category);

        const int index = static_cast<int> (i);
        // The ID is index + 1 because a JUCE menu answers 0 when dismissed: preset 0 answers 1. A
        // currentProgram that matches no index, such as -1, ticks nothing.
        submenus[preset.category].addItem (index + 1, preset.name, true, index == currentProgram);
    }

    juce::PopupMenu menu;
    for (const auto& category : categoryOrder)
        menu.addSubMenu (category, submenus[category]);
    return menu;
}
} // namespace zr::nb::ui
