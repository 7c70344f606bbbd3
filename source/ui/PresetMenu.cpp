// The preset menu, one submenu per category, and its showing with the editor's look.
#include "PresetMenu.h"

#include "LookAndFeelNb.h"

#include <map>
#include <memory>

namespace zr::nb::ui
{
juce::PopupMenu buildPresetMenu (const PresetList& presets, int currentProgram)
{
    juce::StringArray categoryOrder;
    std::map<juce::String, juce::PopupMenu> submenus;

    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& preset = presets[i];
        categoryOrder.addIfNotAlreadyThere (preset.category);

        const int index = static_cast<int> (i);
        submenus[preset.category].addItem (index + 1, preset.name, true, index == currentProgram);
    }

    juce::PopupMenu menu;
    for (const auto& category : categoryOrder)
        menu.addSubMenu (category, submenus[category]);
    return menu;
}

void showPresetMenuAsync (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> onResult)
{
    // The callback holds the look; JUCE deletes the menu's window before its callback.
    auto look = std::make_shared<LookAndFeelNb>();
    menu.setLookAndFeel (look.get());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target),
                        [look, onResult = std::move (onResult)] (int result)
                        {
                            if (onResult)
                                onResult (result);
                        });
}
} // namespace zr::nb::ui
