#pragma once

/** The cores a skin pass may run its decoding on: those the calling thread may run on (its CPU
    affinity, which the threads it starts inherit), not the machine's, so that a process pinned to
    some cores (taskset, a container's CPU set) starts no more threads than it has cores for. Any
    thread. */
class EveryCore
{
public:
    /** How many threads decode on every core: the cores the calling thread may run on, at least
        one. */
    static unsigned threadCount();
};
