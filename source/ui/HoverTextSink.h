// What an editor offers its controls so that their hover text reaches that editor's help bar.
#pragma once

#include <juce_core/juce_core.h>

namespace zr::nb::ui
{
/** Implemented by a component that shows hover texts; a control sends its text to the nearest
    such ancestor. An empty text means the mouse has left the control. Message thread only. */
class HoverTextSink
{
public:
    virtual ~HoverTextSink() = default;
    virtual void showHoverText (const juce::String& text) = 0;
};
} // namespace zr::nb::ui
