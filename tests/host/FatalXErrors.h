#pragma once

// The X error handler of a host that dies on errors, for tests that must not let one reach it.

#include <string>
#include <vector>

namespace sdkhost
{
/** The host's X error handler for its lifetime. GDK's ends the process on any X error that the host
    has not trapped itself; this one records each error instead, so that a test fails where such a
    host would die. */
class FatalXErrors
{
public:
    FatalXErrors();
    ~FatalXErrors();

    FatalXErrors (const FatalXErrors&) = delete;
    FatalXErrors& operator= (const FatalXErrors&) = delete;

    /** One line for each kind of error the handler was called with, on any connection, with how
        often it came. */
    std::vector<std::string> seen() const;

    /** Whether the process's X error handler is this one now. */
    bool isCurrent() const;
};
} // namespace sdkhost
