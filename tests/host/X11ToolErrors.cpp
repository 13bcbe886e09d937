/*
 * Sorts X errors by connection, because Xlib has a single error handler for the whole process:
 * those of registered connections are dropped, others go to the handler found at installation.
 */
#include "X11ToolErrors.h"

#include <X11/Xlib.h>

#include <array>
#include <atomic>
#include <mutex>

namespace hosttest
{
namespace
{
using ErrorHandler = int (*) (Display*, XErrorEvent*);

// Filled from the front and never emptied, so a registered connection should stay open for the
// process's life. Atomics let the handler read without the lock.
std::array<std::atomic<Display*>, 8> toolConnections {};
std::atomic<ErrorHandler> replacedHandler { nullptr };

int handleError (Display* display, XErrorEvent* event)
{
    for (const auto& tool : toolConnections)
        if (tool.load() == display)
            return 0;

    const auto replaced = replacedHandler.load();
    return replaced != nullptr ? replaced (display, event) : 0;
}
} // namespace

void ignoreXErrorsOf (_XDisplay* toolConnection)
{
    if (toolConnection == nullptr)
        return;

    static std::mutex adding;
    const std::lock_guard<std::mutex> guard (adding);
    for (auto& tool : toolConnections)
    {
        if (tool.load() == toolConnection)
            return;
        if (tool.load() == nullptr)
        {
            // Stored before the handler is installed below.
            tool.store (toolConnection);
            break;
        }
    }

    static std::once_flag installed;
    std::call_once (installed, [] { replacedHandler.store (XSetErrorHandler (handleError)); });
}
} // namespace hosttest
