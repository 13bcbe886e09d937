#pragma once

#include <cstddef>
#include <string>
#include <vector>

/** The thread starts of this test program, watched and, when a test says so, refused as a machine
    out of threads or memory refuses them. The program defines pthread_create itself and exports it
    (CMake: cantiflora_watch_thread_starts), so that every start reaches it: the program's own code,
    the C++ library's std::thread, JUCE's threads and the deliverables a host test loads. A refused
    start returns EAGAIN, as the C library's does when the process may have no more threads; any
    other start goes on to the C library's (or a sanitizer runtime's) pthread_create. */
namespace threadstarts
{
/** Which thread starts a Refusal refuses. */
enum class Refused
{
    /** Every one. */
    everyStart,
    /** Those made by a thread of a name (as the kernel keeps it, at most 15 characters). */
    startsByThreadNamed,
    /** Those made by the code of a loaded library, however deep in the call (the library's own
        std::thread and JUCE threads alike), and none of the program's own. */
    startsFromLibrary
};

/** Refuses thread starts while it lives. One at a time; any thread. */
class Refusal
{
public:
    /** which: everyStart; startsByThreadNamed with the thread's name; startsFromLibrary with the
        path the library was loaded from (it must be loaded already). */
    explicit Refusal (Refused which, const std::string& name = {});
    ~Refusal();

    /** The starts refused so far. */
    std::size_t refused() const noexcept;

    Refusal (const Refusal&) = delete;
    Refusal& operator= (const Refusal&) = delete;
};

/** The names of the threads that end while it lives, among those started while it lives. One at a
    time; any thread. */
class EndedThreads
{
public:
    EndedThreads();
    ~EndedThreads();

    /** The names, in the order the threads ended. */
    std::vector<std::string> names() const;

    EndedThreads (const EndedThreads&) = delete;
    EndedThreads& operator= (const EndedThreads&) = delete;
};

/** How many starts (refused or not) threads named starterName have made since the program began. */
std::size_t startsMadeBy (const std::string& starterName);
} // namespace threadstarts
