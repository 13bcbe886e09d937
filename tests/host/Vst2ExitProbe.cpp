// A VST2 host process that ends while the organ's effect is alive, for Vst2ExitHostTest: it loads
// the deliverable, makes an effect, opens its editor in a window of the display in DISPLAY, writes
// "ready" on its standard output once it has come to the scene's last step, and takes that step.
//   exit-with-editor      exit (0) with the editor open.
//   display-goes          idles the editor until the test takes the display server away (Xlib
//                         then ends the process on the thread that finds the connection broken).
//   exit-while-held       exit (0) while another thread's host call (an autosave's effGetChunk)
//                         holds the plug-in's message loop and waits.
//   unload-after-last     closes the editor and the effect, unloads the library and returns.
#include "PluginHost.h"
#include "Vst2Host.h"
#include "Vst2Interface.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
/** The kernel's name of a thread of this process. */
std::string threadName (const std::filesystem::path& task)
{
    std::string name;
    std::getline (std::ifstream (task / "comm"), name);
    return name;
}

/** The system call a thread of this process waits in; -1 when it runs. */
long waitingIn (const std::filesystem::path& task)
{
    std::string call;
    std::ifstream (task / "syscall") >> call;
    return call == "running" ? -1 : std::strtol (call.c_str(), nullptr, 10);
}

/** True once the thread named holder and the library's message loop (the only other thread
    that kept this process's own name) both wait on a lock, as when holder's host call holds the
    loop; they must be seen so in 20 looks in a row. False when that never came. */
bool loopIsHeldBy (const std::string& holder)
{
    const std::filesystem::path tasks ("/proc/self/task");
    const auto processName = threadName ("/proc/self");
    const auto mainThread = std::to_string (getpid());
    int lookedInARow = 0;
    for (int look = 0; look < 60000 && lookedInARow < 20; ++look)
    {
        bool isHolderWaiting = false;
        bool isLoopWaiting = false;
        for (const auto& task : std::filesystem::directory_iterator (tasks))
        {
            const auto name = threadName (task.path());
            const bool isWaiting = waitingIn (task.path()) == SYS_futex;
            if (name == holder)
                isHolderWaiting = isWaiting;
            else if (name == processName && task.path().filename() != mainThread)
                isLoopWaiting = isWaiting;
        }
        lookedInARow = isHolderWaiting && isLoopWaiting ? lookedInARow + 1 : 0;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return lookedInARow >= 20;
}

void sayReady()
{
    std::fputs ("ready\n", stdout);
    std::fflush (stdout);
}
} // namespace

int main (int argc, char** argv)
{
    using namespace hosttest;

    const std::string scene = argc > 1 ? argv[1] : "";
    std::string error;
    auto library = loadLibrary (Format::vst2, deliverablePath (Format::vst2), error);
    if (library == nullptr)
    {
        std::fprintf (stderr, "%s\n", error.c_str());
        return 2;
    }
    auto instance = library->createInstance();
    if (instance == nullptr || ! instance->prepare (44100.0, 256) || ! instance->openEditorWindow())
        return 3;
    instance->idle (50);

    if (scene == "exit-with-editor")
    {
        sayReady();
        std::exit (0);
    }

    if (scene == "display-goes")
    {
        sayReady();
        for (;;)
            instance->idle (100);
    }

    if (scene == "exit-while-held")
    {
        // The audio thread stops inside the host's transport callback, which the client calls
        // holding the processor's callback lock; an autosave thread's effGetChunk then holds the
        // message loop while it waits for that lock.
        auto* vst2 = dynamic_cast<Vst2PluginInstance*> (instance.get());
        if (vst2 == nullptr)
            return 5;
        std::atomic<bool> isAudioHeld { false };
        vst2->callInsideNextCallback (vst2::audioMasterGetTime, [&] {
            isAudioHeld = true;
            for (;;)
                pause();
        });
        std::thread audio ([&] {
            pthread_setname_np (pthread_self(), "probe-audio");
            std::vector<std::vector<float>> block (2, std::vector<float> (256));
            instance->process (block, 256, {});
        });
        audio.detach();
        while (! isAudioHeld)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        std::thread saver ([&] {
            pthread_setname_np (pthread_self(), "probe-saver");
            instance->saveState();
        });
        saver.detach();
        if (! loopIsHeldBy ("probe-saver"))
            return 6;
        sayReady();
        std::exit (0);
    }

    if (scene == "unload-after-last")
    {
        instance->closeEditorWindow();
        instance.reset();
        library.reset();
        sayReady();
        return 0;
    }

    return 4;
}
