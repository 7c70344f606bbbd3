#pragma once

#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

/** A private Xvfb server for the lifetime of this object; DISPLAY points at it while it runs.
    The server picks a free display number itself, so parallel test processes never collide. */
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        int pipeEnds[2];
        if (pipe (pipeEnds) != 0)
            return;

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addclose (&actions, pipeEnds[0]);
        posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], 3);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);

        const char* arguments[] = { "Xvfb", "-displayfd", "3", "-screen", "0", "1600x1200x24", "-nolisten", "tcp", nullptr };
        if (posix_spawnp (&pid, "Xvfb", &actions, nullptr, const_cast<char**> (arguments), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);
        close (pipeEnds[1]);

        // The server writes its display number once it accepts connections.
        std::string number;
        char c = 0;
        while (pid > 0 && read (pipeEnds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close (pipeEnds[0]);

        if (! number.empty())
        {
            display = ":" + number;
            setenv ("DISPLAY", display.c_str(), 1);
        }
    }

    ~VirtualDisplay()
    {
        if (pid > 0)
        {
            // SIGTERM, not SIGKILL, so the server removes its lock file and socket.
            kill (pid, SIGTERM);
            waitpid (pid, nullptr, 0);
        }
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
    pid_t pid = -1;
    std::string display;
};
