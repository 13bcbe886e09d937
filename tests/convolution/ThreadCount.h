#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

/** Threads of this process whose name (as the kernel keeps it, at most 15 characters) equals
    `name`. A thread that has just been asked to stop may linger for a moment after its join has
    returned, so the count is taken again for up to a second while it differs from `expected`. */
inline int countThreadsNamedOnce (const std::string& name)
{
    int count = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator ("/proc/self/task", error))
    {
        std::ifstream comm (task.path() / "comm");
        std::string threadName;
        std::getline (comm, threadName);
        if (threadName == name)
            ++count;
    }
    return count;
}

inline int countThreadsNamed (const std::string& name, int expected = -1)
{
    int count = countThreadsNamedOnce (name);
    for (int attempt = 0; attempt < 100 && expected >= 0 && count != expected; ++attempt)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
        count = countThreadsNamedOnce (name);
    }
    return count;
}
