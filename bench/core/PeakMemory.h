#pragma once

#include <optional>
#include <string>

namespace instrumentbench
{
/** Resident-memory high-water mark of a child process, in KiB, before and after it built its
    instances. */
struct PeakMemory
{
    long beforeKiB = 0;
    long afterKiB = 0;
};

/** The argument that runs the program as a memory-measuring child. */
inline constexpr const char* memoryChildArgument = "--memory-child";

/** Runs this program again as a child with memoryChildArgument, numInstances and everything, and
    reads its result; nothing when the child failed. */
std::optional<PeakMemory> measureInChild (int numInstances, bool everything);

/** The child's work: numInstances processors built, prepared at 48 kHz / 512 samples and played
    for one second each with 10 keys held (with everything: the everything-at-16X sound), VmHWM
    read before and after; writes "<before> <after>" to standard output. Returns the exit code. */
int runMemoryChild (int numInstances, bool everything);
} // namespace instrumentbench
