// Whether a component's window is hidden, which JUCE alone cannot always tell.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zr::nb::ui
{
/** True when the window holding `component` is known to be hidden: on Linux, when X does not show
    it or a window around it. A host may hide the window it gave the editor without telling it
    (Ardour unmaps it when its plug-in window closes), and JUCE then still calls the editor
    showing. False for a component in no window. */
bool isInHiddenWindow (const juce::Component& component);
} // namespace zr::nb::ui
