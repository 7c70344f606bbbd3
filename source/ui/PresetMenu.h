#pragma once

#include "PresetList.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zr::nb::ui
{
/** The preset menu: one submenu per category, in the order the list first names them, holding that
    category's presets in list order. Item IDs are list index + 1; the current program is ticked. */
juce::PopupMenu buildPresetMenu (const PresetList& presets, int currentProgram);
} // namespace zr::nb::ui
