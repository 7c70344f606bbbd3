#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Unmaps, or maps again, a window on the desktop straight through X, as a host does with the
    window it gave a plug-in's editor: JUCE hears nothing of it. */
void mapNativeWindow (juce::Component& onDesktop, bool mapped);
