// The preset menu's structure: one submenu per category, first-seen order, the current program ticked.
#include "PresetMenu.h"

#include <gtest/gtest.h>

namespace zr::nb::ui
{
namespace
{
PresetEntry preset (const char* name, const char* category)
{
    // Only the name and category are set, the two fields the menu groups and labels by.
    PresetEntry entry;
    entry.name = name;
    entry.category = category;
    return entry;
}

/** The menu as text: "Category[name(id)*, ...]" per submenu, * on the ticked item. */
juce::String describe (const juce::PopupMenu& menu)
{
    juce::StringArray parts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.subMenu == nullptr)
        {
            parts.add ("top-level " + item.text);
            continue;
        }

        juce::StringArray entries;
        for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
        {
            const auto& entry = sub.getItem();
            entries.add (entry.text + "(" + juce::String (entry.itemID) + ")" + (entry.isTicked ? "*" : "")
                         + (entry.isEnabled ? "" : " disabled"));
        }
        parts.add (item.text + "[" + entries.joinIntoString (", ") + "]");
    }
    return parts.joinIntoString (" ");
}

TEST (PresetMenu, GroupsByCategoryInFirstSeenOrderAndTicksTheCurrentProgram)
{
    const std::vector<PresetEntry> presets {
        preset ("Dust", "Texture"), preset ("Choir", "Pitch"), preset ("Fog", "Texture"),
        preset ("Stutter", "Rhythm"), preset ("Halo", "Pitch"), preset ("Mine", "User"),
        preset ("mine", "user"),
    };

    // Item ids are the list index plus one, so current program 2 ticks Fog with id 3 and program 6
    // ticks mine with id 7. "User" and "user" stay separate submenus. An empty list gives a menu
    // with no items and so an empty string.
    EXPECT_EQ (describe (buildPresetMenu (PresetList (presets), 2)),
               "Texture[Dust(1), Fog(3)*] Pitch[Choir(2), Halo(5)] Rhythm[Stutter(4)] User[Mine(6)] user[mine(7)]");
    EXPECT_EQ (describe (buildPresetMenu (PresetList (presets), 6)),
               "Texture[Dust(1), Fog(3)] Pitch[Choir(2), Halo(5)] Rhythm[Stutter(4)] User[Mine(6)] user[mine(7)*]");
    EXPECT_EQ (describe (buildPresetMenu (PresetList(), 0)), "");
}
} // namespace
} // namespace zr::nb::ui
