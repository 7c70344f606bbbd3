// The preset menu's structure and the stepping of "<" and ">" through the preset list.
#include "PresetMenu.h"
#include "PresetNeighbour.h"

#include <gtest/gtest.h>

#include <climits>

namespace zr::nb::ui
{
namespace
{
struct StepCase
{
    int current, count, step, expected;
};

TEST (PresetStepping, WrapsAtBothEndsAndNeverLeavesTheList)
{
    const StepCase cases[] = {
        { 2, 5, 1, 3 },          // plain step forward
        { 2, 5, -1, 1 },         // and back
        { 4, 5, 1, 0 },          // ">" on the last lands on the first
        { 0, 5, -1, 4 },         // "<" on the first lands on the last
        { 0, 1, 1, 0 },          // a single preset steps onto itself
        { INT_MAX, 5, 1, 1 },    // an index outside the list counts as the first preset
        { INT_MAX, 5, -1, 4 },
        { INT_MIN, 5, -1, 4 },
        { 3, 5, INT_MAX, 0 },    // any step stays in range
        { 3, 5, INT_MIN, 0 },
        { 0, 0, 1, -1 },         // an empty list gives nothing to load
        { 0, 0, -1, -1 },
        { 7, -3, 1, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (neighbourPreset (c.current, c.count, c.step), c.expected)
            << "current " << c.current << ", count " << c.count << ", step " << c.step;
}

PresetEntry preset (const char* name, const char* category)
{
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

    EXPECT_EQ (describe (buildPresetMenu (PresetList (presets), 2)),
               "Texture[Dust(1), Fog(3)*] Pitch[Choir(2), Halo(5)] Rhythm[Stutter(4)] User[Mine(6)] user[mine(7)]");
    EXPECT_EQ (describe (buildPresetMenu (PresetList (presets), 6)),
               "Texture[Dust(1), Fog(3)] Pitch[Choir(2), Halo(5)] Rhythm[Stutter(4)] User[Mine(6)] user[mine(7)*]");
    EXPECT_EQ (describe (buildPresetMenu ({}, 0)), "");
}
} // namespace
} // namespace zr::nb::ui
