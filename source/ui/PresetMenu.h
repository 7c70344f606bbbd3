#pragma once

#include "PresetList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zr::nb::ui
{
/** The preset menu: one submenu per category, in the order the list first names them, holding that
    category's presets in list order. Item IDs are list index + 1; the current program is ticked. */
juce::PopupMenu buildPresetMenu (const PresetList& presets, int currentProgram);

/** Shows menu at target without blocking, drawn like the editor, and passes the chosen item ID
    (0 when dismissed) to onResult. The menu carries its own look, so it may outlive the editor;
    onResult must guard whatever it reaches. */
void showPresetMenuAsync (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> onResult);
} // namespace zr::nb::ui
