#pragma once

#include "ServiceProcess.h"

#include <cstdlib>
#include <dlfcn.h>
#include <string>

/** A private Xvfb server for the lifetime of this object; DISPLAY points at it while it runs.
    It takes the first free display number from a spot in 200 to 399 that depends on the process,
    so parallel test processes seldom try the same one, and never collide when they do. */
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        // Never display 0: a JUCE program without DISPLAY connects there, and tests running in
        // parallel must not find this server, which goes away with this object.
        const int offset = static_cast<int> (getpid() % 200);
        for (int attempt = 0; attempt < 200 && display.empty(); ++attempt)
            tryToStart (200 + (offset + attempt) % 200);

        if (! display.empty())
            setenv ("DISPLAY", display.c_str(), 1);
    }

    VirtualDisplay (const VirtualDisplay&) = delete;
    VirtualDisplay& operator= (const VirtualDisplay&) = delete;

    bool isRunning() const { return ! display.empty(); }

    /** Xlib's default error handler ends the process on the first harmless error, which a server
        without a window manager produces; outside a standalone app JUCE installs no handler. */
    static void ignoreXErrors()
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);
        if (void* xlib = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
            if (auto set = reinterpret_cast<SetHandler> (dlsym (xlib, "XSetErrorHandler")))
                set ([] (void*, void*) { return 0; });
    }

private:
    /** Starts a server on one display number; it fails at once when the number is taken. The
        server writes its number to -displayfd once it accepts connections. */
    void tryToStart (int number)
    {
        const auto name = ":" + std::to_string (number);
        if (server.start ({ "Xvfb", name, "-displayfd", "3", "-screen", "0", "1600x1200x24", "-nolisten", "tcp" },
                          3, std::to_string (number)))
            display = name;
    }

    ServiceProcess server;
    std::string display;
};
