#pragma once

// A child forked from the calling thread that calls exit at once, as a host's child does: its exit
// runs every finaliser of the process, the libraries' among them.

#include <chrono>
#include <cstdlib>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

/** Forks; the child calls exit (status) at once. The parent waits for it up to patience, then
    kills it; true when it ended with that status within patience. */
inline bool forkedChildExits (int status, std::chrono::seconds patience)
{
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
        std::exit (status);

    int ending = 0;
    const auto end = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < end)
    {
        const pid_t ended = waitpid (child, &ending, WNOHANG);
        if (ended == child)
            return WIFEXITED (ending) && WEXITSTATUS (ending) == status;
        if (ended < 0)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    kill (child, SIGKILL);
    waitpid (child, nullptr, 0);
    return false;
}
