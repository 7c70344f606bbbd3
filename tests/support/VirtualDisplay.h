#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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
    /** Starts a server on one display number; it fails at once when the number is taken. */
    void tryToStart (int number)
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

        const auto name = ":" + std::to_string (number);
        const char* arguments[] = { "Xvfb", name.c_str(), "-displayfd", "3", "-screen", "0", "1600x1200x24",
                                    "-nolisten", "tcp", nullptr };
        pid_t child = -1;
        if (posix_spawnp (&child, "Xvfb", &actions, nullptr, const_cast<char**> (arguments), environ) != 0)
            child = -1;
        posix_spawn_file_actions_destroy (&actions);
        close (pipeEnds[1]);

        // The server writes its display number once it accepts connections.
        std::string written;
        char c = 0;
        while (child > 0 && read (pipeEnds[0], &c, 1) == 1 && c != '\n')
            written += c;
        close (pipeEnds[0]);

        if (written == std::to_string (number))
        {
            pid = child;
            display = name;
        }
        else if (child > 0)
        {
            kill (child, SIGTERM);
            waitpid (child, nullptr, 0);
        }
    }

    pid_t pid = -1;
    std::string display;
};
