#pragma once

// Several processes forked from the test that start their work together, as hosts that run each
// plug-in in a process of their own do.

#include <vector>

#include <sys/wait.h>
#include <unistd.h>

/** Forks numProcesses children, each held until every one is forked; child p then calls
    work (p) and ends with the status it returns (1 when it was not let go). The exit status of
    each child in turn, or -1 for one that did not exit (died of a signal, or was not forked). */
template <typename Work>
std::vector<int> exitsOfProcessesAtOnce (int numProcesses, Work work)
{
    std::vector<int> statuses (static_cast<size_t> (numProcesses), -1);
    int start[2];
    if (pipe (start) != 0)
        return statuses;

    std::vector<pid_t> children;
    for (int p = 0; p < numProcesses; ++p)
    {
        const pid_t child = fork();
        if (child == 0)
        {
            close (start[1]);
            char go = 0;
            const bool started = read (start[0], &go, 1) == 0; // the parent closing its end
            _exit (started ? work (p) : 1);
        }
        children.push_back (child);
    }
    close (start[0]);
    close (start[1]);

    for (size_t p = 0; p < children.size(); ++p)
    {
        int status = 0;
        if (children[p] > 0 && waitpid (children[p], &status, 0) == children[p] && WIFEXITED (status))
            statuses[p] = WEXITSTATUS (status);
    }
    return statuses;
}
