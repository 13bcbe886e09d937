#include "ThreadStarts.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <pthread.h>

namespace
{
/** The kernel keeps 15 characters of a thread's name, and the terminating zero. */
constexpr std::size_t nameCapacity = 16;

enum class Rule
{
    none,
    every,
    fromStarterName,
    fromLibrary
};

std::atomic<Rule> rule { Rule::none };
/** Written before rule turns to fromStarterName or fromLibrary, read after it is seen so. */
std::array<char, nameCapacity> refusedStarter {};
const void* refusedLibraryBase = nullptr;
std::atomic<std::size_t> refusals { 0 };

std::atomic<bool> isWatchingEnds { false };

/** Never destroyed: threads may start and end while the program's statics go. */
std::mutex& bookLock()
{
    static auto* const lock = new std::mutex();
    return *lock;
}

std::vector<std::string>& endedNames()
{
    static auto* const names = new std::vector<std::string>();
    return *names;
}

std::map<std::string, std::size_t>& startsByStarter()
{
    static auto* const starts = new std::map<std::string, std::size_t>();
    return *starts;
}

std::string nameOfThisThread()
{
    std::array<char, nameCapacity> name {};
    if (pthread_getname_np (pthread_self(), name.data(), name.size()) != 0)
        return {};
    return name.data();
}

/** The deepest calls a start is looked up in. */
constexpr int deepestCall = 128;

/** True when a call on this thread's stack runs code of the library at refusedLibraryBase. */
bool isCalledFromRefusedLibrary() noexcept
{
    std::array<void*, deepestCall> calls {};
    const int depth = backtrace (calls.data(), deepestCall);
    for (int i = 0; i < depth; ++i)
    {
        Dl_info found {};
        if (dladdr (calls[static_cast<std::size_t> (i)], &found) != 0 && found.dli_fbase == refusedLibraryBase)
            return true;
    }
    return false;
}

bool isRefused (const std::string& starter) noexcept
{
    switch (rule.load())
    {
        case Rule::every:
            return true;
        case Rule::fromStarterName:
            return starter == refusedStarter.data();
        case Rule::fromLibrary:
            return isCalledFromRefusedLibrary();
        case Rule::none:
            break;
    }
    return false;
}

/** The address a loaded library's code and data begin at (dladdr's dli_fbase); null when it is not loaded. */
const void* baseOfLoadedLibrary (const std::string& path)
{
    void* const handle = dlopen (path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr)
        return nullptr;
    link_map* map = nullptr;
    const bool found = dlinfo (handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr;
    const void* base = found ? reinterpret_cast<const void*> (map->l_addr) : nullptr;
    dlclose (handle);
    return base;
}

using StartRoutine = void* (*)(void*);

/** A started thread's routine, wrapped so that its name is written down when it ends. */
struct WatchedStart
{
    StartRoutine routine;
    void* argument;
};

struct NameAtTheEnd
{
    ~NameAtTheEnd()
    {
        auto name = nameOfThisThread();
        const std::lock_guard<std::mutex> scope (bookLock());
        if (isWatchingEnds.load())
            endedNames().push_back (std::move (name));
    }
};

void* runWatched (void* start)
{
    const WatchedStart watched = *static_cast<WatchedStart*> (start);
    delete static_cast<WatchedStart*> (start);
    // On return and on pthread_exit alike (glibc unwinds the thread's stack for the latter).
    const NameAtTheEnd writesItsNameDown;
    return watched.routine (watched.argument);
}

using CreateFunction = int (*) (pthread_t*, const pthread_attr_t*, StartRoutine, void*);

CreateFunction nextCreate()
{
    // The C library's, or the sanitizer runtime's in front of it: the one after this program's.
    static const auto next = reinterpret_cast<CreateFunction> (dlsym (RTLD_NEXT, "pthread_create"));
    return next;
}
} // namespace

extern "C" __attribute__ ((visibility ("default"))) int pthread_create (pthread_t* thread, const pthread_attr_t* attributes, StartRoutine routine, void* argument)
{
    const auto starter = nameOfThisThread();
    {
        const std::lock_guard<std::mutex> scope (bookLock());
        ++startsByStarter()[starter];
    }
    if (isRefused (starter))
    {
        ++refusals;
        return EAGAIN;
    }

    if (! isWatchingEnds.load())
        return nextCreate() (thread, attributes, routine, argument);

    auto* watched = new WatchedStart { routine, argument };
    const int result = nextCreate() (thread, attributes, runWatched, watched);
    if (result != 0)
        delete watched;
    return result;
}

namespace threadstarts
{
Refusal::Refusal (Refused which, const std::string& name)
{
    refusals = 0;
    switch (which)
    {
        case Refused::everyStart:
            rule = Rule::every;
            break;
        case Refused::startsByThreadNamed:
            refusedStarter.fill ('\0');
            std::strncpy (refusedStarter.data(), name.c_str(), nameCapacity - 1);
            rule = Rule::fromStarterName;
            break;
        case Refused::startsFromLibrary:
            refusedLibraryBase = baseOfLoadedLibrary (name);
            if (refusedLibraryBase == nullptr)
                throw std::invalid_argument ("not a loaded library: " + name);
            rule = Rule::fromLibrary;
            break;
    }
}

Refusal::~Refusal()
{
    rule = Rule::none;
}

std::size_t Refusal::refused() const noexcept
{
    return refusals.load();
}

EndedThreads::EndedThreads()
{
    const std::lock_guard<std::mutex> scope (bookLock());
    endedNames().clear();
    isWatchingEnds = true;
}

EndedThreads::~EndedThreads()
{
    const std::lock_guard<std::mutex> scope (bookLock());
    isWatchingEnds = false;
    endedNames().clear();
}

std::vector<std::string> EndedThreads::names() const
{
    const std::lock_guard<std::mutex> scope (bookLock());
    return endedNames();
}

std::size_t startsMadeBy (const std::string& starterName)
{
    const std::lock_guard<std::mutex> scope (bookLock());
    const auto found = startsByStarter().find (starterName);
    return found != startsByStarter().end() ? found->second : 0;
}
} // namespace threadstarts
