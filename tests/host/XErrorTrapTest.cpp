// JUCE shares the process's X error handler with the host it runs in. While windows of JUCE's exist,
// an X call of JUCE's keeps the errors on JUCE's own connection from the host's handler, passes the
// host's own errors on to it, and leaves the host's handler in place when it returns.

#include "FatalXErrors.h"

#include <gtest/gtest.h>

#include <thread>

// After GoogleTest: Xlib's macros (None, Bool) would break its headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
/** The id of a window that existed: every request naming it fails. */
Window goneWindow (Display* display)
{
    const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 8, 8, 0, 0, 0);
    XDestroyWindow (display, window);
    XSync (display, False);
    return window;
}

bool hasAttributes (Display* display, Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes (display, window, &attributes) != 0;
}

TEST (JuceXErrorTrap, KeepsJucesErrorsFromTheHostsHandlerAndPassesTheHostsOn)
{
    // The trap is set only while a window of JUCE's exists.
    juce::Component window;
    window.setSize (64, 64);
    window.addToDesktop (0);

    auto* juceConnection = juce::XWindowSystem::getInstance()->getDisplay();
    auto* hostConnection = XOpenDisplay (nullptr);
    ASSERT_NE (juceConnection, nullptr);
    ASSERT_NE (hostConnection, nullptr);
    const auto gone = goneWindow (hostConnection);
    const std::string badWindow = "BadWindow (invalid Window parameter) from X_GetWindowAttributes";

    {
        const sdkhost::FatalXErrors hostHandler;
        {
            const juce::XWindowSystemUtilities::ScopedXLock juceCall;
            EXPECT_FALSE (hasAttributes (juceConnection, gone));
            EXPECT_FALSE (hasAttributes (hostConnection, gone));
            EXPECT_EQ (hostHandler.seen(), std::vector<std::string> { "1 x " + badWindow }) << "the host's error only";
        }
        EXPECT_TRUE (hostHandler.isCurrent());
        EXPECT_FALSE (hasAttributes (hostConnection, gone));
        EXPECT_EQ (hostHandler.seen(), std::vector<std::string> { "2 x " + badWindow });

        // Off the message thread, and with no window of JUCE's, the process's handler stays the host's.
        std::thread ([&] {
            const juce::XWindowSystemUtilities::ScopedXLock juceCallOnAnotherThread;
            EXPECT_TRUE (hostHandler.isCurrent());
        }).join();
        window.removeFromDesktop();
        const juce::XWindowSystemUtilities::ScopedXLock juceCallWithoutWindows;
        EXPECT_TRUE (hostHandler.isCurrent());
    }

    XCloseDisplay (hostConnection);
}
} // namespace
