#pragma once

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

/** A program the tests need running beside them (an X server, a window manager), ended with this
    object. Nothing it writes reaches the test's output. */
class ServiceProcess
{
public:
    ServiceProcess() = default;
    ~ServiceProcess() { stop(); }

    ServiceProcess (const ServiceProcess&) = delete;
    ServiceProcess& operator= (const ServiceProcess&) = delete;

    /** Starts arguments[0] (looked up on PATH) with its outputs on /dev/null; true once it runs. */
    bool start (const std::vector<std::string>& arguments) { return start (arguments, -1, {}); }

    /** Starts arguments[0] as above but with its file descriptor reportFd on a pipe, and reads lines
        from that pipe until one is readyLine: then the program stays running. When the program
        ends or closes the pipe first, it is ended and false returned. The pipe is closed then: the
        program must not write to reportFd again. */
    bool start (const std::vector<std::string>& arguments, int reportFd, const std::string& readyLine)
    {
        stop();
        int pipeEnds[2] = { -1, -1 };
        if (arguments.empty() || (reportFd >= 0 && pipe (pipeEnds) != 0))
            return false;

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        for (const int output : { 1, 2 })
            if (output != reportFd)
                posix_spawn_file_actions_addopen (&actions, output, "/dev/null", O_WRONLY, 0);
        if (reportFd >= 0)
        {
            posix_spawn_file_actions_addclose (&actions, pipeEnds[0]);
            posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], reportFd);
        }

        std::vector<char*> argv;
        for (const auto& argument : arguments)
            argv.push_back (const_cast<char*> (argument.c_str()));
        argv.push_back (nullptr);

        if (posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);
        if (reportFd < 0)
            return pid > 0;

        close (pipeEnds[1]);
        const bool ready = pid > 0 && readUntil (pipeEnds[0], readyLine);
        close (pipeEnds[0]);
        if (! ready)
            stop();
        return ready;
    }

    /** Ends the program: SIGTERM, not SIGKILL, so that an X server removes its lock file and socket. */
    void stop()
    {
        if (pid > 0)
        {
            kill (pid, SIGTERM);
            waitpid (pid, nullptr, 0);
        }
        pid = -1;
    }

    bool isRunning() const { return pid > 0; }

private:
    static bool readUntil (int fd, const std::string& readyLine)
    {
        std::string line;
        char c = 0;
        while (read (fd, &c, 1) == 1)
        {
            if (c != '\n')
                line += c;
            else if (line == readyLine)
                return true;
            else
                line.clear();
        }
        return false;
    }

    pid_t pid = -1;
};
