#include "EveryCore.h"

#include <algorithm>
#include <thread>

#include <sched.h>

unsigned EveryCore::threadCount()
{
    cpu_set_t allowed;
    CPU_ZERO (&allowed);
    if (sched_getaffinity (0, sizeof (allowed), &allowed) == 0)
        return static_cast<unsigned> (std::max (1, CPU_COUNT (&allowed)));
    // More cores than a cpu_set_t holds: the machine's count.
    return std::max (1u, std::thread::hardware_concurrency());
}
