// A process that loads the skin cache's library (SkinDecodingModule), lets its cache's decoding
// threads begin an image and holds them after its first row (HeldSkinDecoding), closes the cache
// while they are held, so that it leaves them behind, and then, as its argument says:
//   exit        calls exit (0) while they are held, the library loaded.
//   unload      lets them go for one row and unloads the library; returns 0, or 5 when a thread
//               decoded a further row (that thread is held again, for good, and the unloading
//               then waits for ever).
//   other-copy  the threads are those of a second copy of the library (copied to another path, as
//               when the plug-in is installed twice): unloads the first copy while they are held,
//               then lets them go and returns 0.
//   fork        forks while they are held; the child calls exit (0) at once, and the probe waits for
//               it and returns 0, or 6 when the child did not end with 0.
//   unload-at-exit
//               calls exit (0) while they are held, and an exit handler of the probe's, set before
//               the library was loaded (so it runs after the library's static objects went, as a
//               host's static plug-in list does), unloads the library, lets the threads go and
//               waits until they have ended: they go on in the library's code, which must still be
//               there.
// Ends with 2 to 4 when the scene could not be set: arguments, library, threads never held.
#include "HeldSkinDecoding.h"
#include "controls/SkinImageDecoder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
/** The library at path, copied to a folder of its own and loaded from there; the copy's file is
    gone once it is loaded. Null when it could not be copied or loaded. */
void* loadACopy (const std::string& path)
{
    char folder[] = "/tmp/cantiflora-skin-copy-XXXXXX";
    if (mkdtemp (folder) == nullptr)
        return nullptr;
    const auto copy = std::filesystem::path (folder) / std::filesystem::path (path).filename();
    std::error_code error;
    std::filesystem::copy_file (path, copy, error);
    void* library = error ? nullptr : dlopen (copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    std::filesystem::remove_all (folder, error);
    return library;
}

/** True while a thread of this process has the name WorkerThreads gives the decoding threads. */
bool isAnyDecodingThreadLeft()
{
    for (const auto& task : std::filesystem::directory_iterator ("/proc/self/task"))
    {
        std::string name;
        std::getline (std::ifstream (task.path() / "comm"), name);
        if (name == "CantifloraSkin")
            return true;
    }
    return false;
}

HeldSkinDecoding* heldAtExit = nullptr;
void* libraryAtExit = nullptr;

void unloadAtExit()
{
    dlclose (libraryAtExit);
    heldAtExit->release();
    while (isAnyDecodingThreadLeft())
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

struct Cache
{
    using WatchRows = void (*) (void (*) (int));
    using Open = void* (*)();
    using Close = void (*) (void*);

    explicit Cache (void* library)
        : watchRows (library != nullptr ? reinterpret_cast<WatchRows> (dlsym (library, "skinModuleWatchRows")) : nullptr)
        , open (library != nullptr ? reinterpret_cast<Open> (dlsym (library, "skinModuleOpenCache")) : nullptr)
        , close (library != nullptr ? reinterpret_cast<Close> (dlsym (library, "skinModuleCloseCache")) : nullptr)
    {
    }

    bool isValid() const { return watchRows != nullptr && open != nullptr && close != nullptr; }

    const WatchRows watchRows;
    const Open open;
    const Close close;
};
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const std::string scene (argv[2]);
    if (scene != "exit" && scene != "unload" && scene != "other-copy" && scene != "fork" && scene != "unload-at-exit")
        return 2;
    if (scene == "unload-at-exit")
        std::atexit (unloadAtExit);

    void* library = dlopen (argv[1], RTLD_NOW | RTLD_LOCAL);
    void* secondCopy = scene == "other-copy" ? loadACopy (argv[1]) : nullptr;
    if (library == nullptr || (scene == "other-copy" && secondCopy == nullptr))
        return 3;
    const Cache cache (secondCopy != nullptr ? secondCopy : library);
    if (! cache.isValid())
        return 3;

    // A local: exit destroys none, so the threads stay held as the process exits.
    HeldSkinDecoding held;
    cache.watchRows (&skinImageRowDecoded);
    void* opened = cache.open();
    if (! held.waitUntilHeld (1))
        return 4;
    cache.close (opened);

    if (scene == "exit")
        std::exit (0);
    if (scene == "unload-at-exit")
    {
        heldAtExit = &held;
        libraryAtExit = library;
        std::exit (0);
    }

    if (scene == "other-copy")
    {
        dlclose (library);
        held.release();
        return 0;
    }

    if (scene == "fork")
    {
        const pid_t child = fork();
        if (child == 0)
            std::exit (0);
        int status = 1;
        const bool isFine = child > 0 && waitpid (child, &status, 0) == child && WIFEXITED (status) && WEXITSTATUS (status) == 0;
        held.release();
        return isFine ? 0 : 6;
    }

    held.letGoForOneRow();
    dlclose (library);
    const auto rows = held.rowsAfterLettingGo();
    held.release();
    return rows == 0 ? 0 : 5;
}
