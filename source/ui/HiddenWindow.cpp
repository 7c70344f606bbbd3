// Whether a component's window is hidden, which JUCE alone cannot always tell.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "HiddenWindow.h"

namespace zr::nb::ui
{
bool isInHiddenWindow (const juce::Component& component)
{
#if JUCE_LINUX || JUCE_BSD
    auto* peer = component.getPeer();
    // No peer means no window, which counts as not hidden.
    if (peer == nullptr)
        return false;
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr)
        return false;

    // The X lock is held for the attribute query.
    const juce::XWindowSystemUtilities::ScopedXLock xLock;
    XWindowAttributes attributes {};
    // The peer's native handle is the X window id.
    const auto window = static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()));
    // A failed query yields false. Only a successful one whose map state is not viewable counts as
    // hidden, and that state also covers an unmapped ancestor.
    return juce::X11Symbols::getInstance()->xGetWindowAttributes (display, window, &attributes) != 0
           && attributes.map_state != IsViewable;
#else
    juce::ignoreUnused (component);
    return false;
#endif
}
} // namespace zr::nb::ui
