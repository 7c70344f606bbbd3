/*
 * Installs a process-wide X error handler for the object's lifetime that counts each error, keyed
 * by its error text and request name, and returns instead of ending the process. The previous
 * handler is put back on destruction. The counts live in file-level state behind one mutex, are
 * cleared on each construction, and seen() lists them as lines.
 */
#include "FatalXErrors.h"

#include <X11/Xlib.h>

#include <map>
#include <mutex>

namespace sdkhost
{
namespace
{
std::mutex lock;
std::map<std::string, int> errorsSeen; // how often each kind of error came
XErrorHandler handlerBefore = nullptr;

int record (Display* display, XErrorEvent* error)
{
    char what[80] = {};
    char request[80] = {};
    XGetErrorText (display, error->error_code, what, sizeof what);
    XGetErrorDatabaseText (display, "XRequest", std::to_string (error->request_code).c_str(), "?", request, sizeof request);

    const std::lock_guard<std::mutex> hold (lock);
    ++errorsSeen[std::string (what) + " from " + request];
    return 0;
}
} // namespace

FatalXErrors::FatalXErrors()
{
    const std::lock_guard<std::mutex> hold (lock);
    errorsSeen.clear();
    handlerBefore = XSetErrorHandler (record);
}

FatalXErrors::~FatalXErrors()
{
    XSetErrorHandler (handlerBefore);
}

std::vector<std::string> FatalXErrors::seen() const
{
    const std::lock_guard<std::mutex> hold (lock);
    std::vector<std::string> lines;
    for (const auto& [error, count] : errorsSeen)
        lines.push_back (std::to_string (count) + " x " + error);
    return lines;
}

bool FatalXErrors::isCurrent() const
{
    // Xlib can only read the handler by replacing it, so this briefly installs record and then
    // reinstalls whatever was there.
    const auto current = XSetErrorHandler (record);
    XSetErrorHandler (current);
    return current == record;
}
} // namespace sdkhost
