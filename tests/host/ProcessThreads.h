#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

/** The threads of this test process, as the kernel lists them. A thread that has been joined can
    still be listed for a moment while it exits, and on a busy machine a thread asked to start or end
    may take a while to do so, so the "settling" forms look again, for up to ten seconds, while the
    result differs from what the test expects. */
namespace hosttest
{
inline int threadCount()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator ("/proc/self/task"))
        ++count;
    return count;
}

/** Kernel ids of the threads whose name (at most 15 characters) is name. */
inline std::set<std::string> threadIdsNamed (const std::string& name)
{
    std::set<std::string> ids;
    for (const auto& task : std::filesystem::directory_iterator ("/proc/self/task"))
    {
        std::ifstream comm (task.path() / "comm");
        std::string threadName;
        std::getline (comm, threadName);
        if (threadName == name)
            ids.insert (task.path().filename().string());
    }
    return ids;
}

template <typename Look, typename Settled>
auto lookUntilSettled (Look look, Settled settled)
{
    auto result = look();
    for (int attempt = 0; attempt < 1000 && ! settled (result); ++attempt)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
        result = look();
    }
    return result;
}

inline int threadCountSettlingAt (int expected)
{
    return lookUntilSettled (threadCount, [expected] (int count) { return count == expected; });
}

inline std::set<std::string> threadIdsNamedSettlingAt (const std::string& name, std::size_t expected)
{
    return lookUntilSettled ([&name] { return threadIdsNamed (name); }, [expected] (const std::set<std::string>& ids) { return ids.size() == expected; });
}
} // namespace hosttest
