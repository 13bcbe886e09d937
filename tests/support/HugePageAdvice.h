#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace hugepages
{
/** Whether the kernel gives transparent huge pages to memory advised for them ("always" or
    "madvise"); a test of the advice has nothing to look at otherwise. */
inline bool kernelOffersThem()
{
    std::ifstream setting ("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text;
    std::getline (setting, text);
    return text.find ("[always]") != std::string::npos || text.find ("[madvise]") != std::string::npos;
}

/** Whether the mapping that holds address may be backed by huge pages, as /proc/self/smaps tells
    ("THPeligible: 1"); with the kernel's "madvise" setting, only advised memory is. */
inline bool isEligible (const void* address)
{
    const auto wanted = reinterpret_cast<std::uintptr_t> (address);
    std::ifstream smaps ("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline (smaps, line))
    {
        // A mapping's first line starts "start-end perms ...", both in hexadecimal.
        std::uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream range (line);
        if (range >> std::hex >> start >> dash >> end && dash == '-')
        {
            inside = start <= wanted && wanted < end;
            continue;
        }
        if (inside && line.rfind ("THPeligible:", 0) == 0)
            return line.find ('1') != std::string::npos;
    }
    return false;
}
} // namespace hugepages
