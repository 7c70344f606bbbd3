#pragma once

#include <csignal>
#include <sys/resource.h>

/** Limits the size of files this process writes, as a full disk would, while it exists: a write
    past the limit fails part-way instead of raising SIGXFSZ. */
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &saved);
        auto limited = saved;
        limited.rlim_cur = bytes;
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        active = setrlimit (RLIMIT_FSIZE, &limited) == 0;
    }

    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, previousHandler);
    }

    ScopedFileSizeLimit (const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator= (const ScopedFileSizeLimit&) = delete;

    bool isActive() const { return active; }

private:
    rlimit saved {};
    void (*previousHandler) (int) = nullptr;
    bool active = false;
};
