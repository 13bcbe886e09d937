#pragma once

#include <fstream>
#include <string>

#include <sys/types.h>

namespace testsupport
{
/** True while the kernel has the thread (a kernel id of this process, as gettid gives it) asleep:
    waiting, for a lock among other things. */
inline bool isThreadAsleep (pid_t thread)
{
    std::ifstream stat ("/proc/self/task/" + std::to_string (thread) + "/stat");
    std::string line;
    std::getline (stat, line);
    // The state follows the thread's name in parentheses, which may hold anything.
    const auto nameEnd = line.rfind (')');
    return nameEnd != std::string::npos && nameEnd + 2 < line.size() && line[nameEnd + 2] == 'S';
}
} // namespace testsupport
