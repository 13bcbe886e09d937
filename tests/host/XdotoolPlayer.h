#pragma once

// xdotool driving a plug-in's editor on the X display while the host keeps the plug-in's
// main-thread work running, as a host's event loop does between a user's inputs.
#include "PluginHost.h"

#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace hosttest
{
/** Starts xdotool with arguments, cut off after 20 s; 0 when it could not be started. */
inline pid_t startXdotool (const std::vector<std::string>& arguments)
{
    std::vector<std::string> command { "timeout", "20", "xdotool" };
    command.insert (command.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : command)
        argv.push_back (argument.data());
    argv.push_back (nullptr);

    pid_t child = 0;
    if (posix_spawnp (&child, "timeout", nullptr, nullptr, argv.data(), environ) != 0)
        return 0;
    return child;
}

inline bool exitedCleanly (int status)
{
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

/** The xdotool commands of a hand's drag in the X window with the given id: a press at (x, y),
    ten moves that take it by (dx, dy), a short pause after each, and the release. */
inline std::vector<std::string> handDrag (const std::string& window, int x, int y, int dx, int dy)
{
    const auto moveTo = [&window] (int toX, int toY) {
        return std::vector<std::string> { "mousemove", "--window", window, std::to_string (toX), std::to_string (toY) };
    };
    auto commands = moveTo (x, y);
    commands.insert (commands.end(), { "mousedown", "1" });
    constexpr int steps = 10;
    for (int step = 1; step <= steps; ++step)
    {
        const auto move = moveTo (x + dx * step / steps, y + dy * step / steps);
        commands.insert (commands.end(), move.begin(), move.end());
        commands.insert (commands.end(), { "sleep", "0.03" });
    }
    commands.insert (commands.end(), { "mouseup", "1" });
    return commands;
}

/** Runs xdotool with arguments (cut off after 20 s), idling instance meanwhile and settleMs
    after it; true when xdotool succeeded. */
inline bool playXdotool (PluginInstance& instance, const std::vector<std::string>& arguments, int settleMs = 50)
{
    const pid_t child = startXdotool (arguments);
    if (child == 0)
        return false;
    int status = 0;
    while (waitpid (child, &status, WNOHANG) == 0)
        instance.idle (10);
    instance.idle (settleMs);
    return exitedCleanly (status);
}

/** Runs xdotool with arguments (cut off after 20 s) and waits for it, calling nothing of the
    plug-in's meanwhile; true when xdotool succeeded. */
inline bool playXdotoolWithoutIdle (const std::vector<std::string>& arguments)
{
    const pid_t child = startXdotool (arguments);
    if (child == 0)
        return false;
    int status = 0;
    waitpid (child, &status, 0);
    return exitedCleanly (status);
}
} // namespace hosttest
