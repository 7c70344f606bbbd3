// Hides and shows a window behind JUCE's back, as a host does with the window around an editor.
#include "NativeWindow.h"

#include <X11/Xlib.h>

void mapNativeWindow (juce::Component& onDesktop, bool mapped)
{
    auto* peer = onDesktop.getPeer();
    if (peer == nullptr)
        return;
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;

    const auto window = static_cast<Window> (reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()));
    if (mapped)
        XMapWindow (display, window);
    else
        XUnmapWindow (display, window);
    XSync (display, False);
    XCloseDisplay (display);
}
