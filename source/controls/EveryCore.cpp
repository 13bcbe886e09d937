#include "EveryCore.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

unsigned EveryCore::threadCount()
{
    return std::max (1u, std::thread::hardware_concurrency());
}

void EveryCore::run (const std::function<void()>& work)
{
    std::vector<std::thread> helpers;
    helpers.reserve (threadCount() - 1);
    for (unsigned i = 1; i < threadCount(); ++i)
    {
        try
        {
            helpers.emplace_back (work);
        }
        catch (const std::system_error&)
        {
            // Fewer threads share the same jobs.
            break;
        }
    }

    work();
    for (auto& helper : helpers)
        helper.join();
}
