// A VST2 host process that ends while the organ's effect is alive, for Vst2ExitHostTest: it loads
// the deliverable, makes an effect, opens its editor in a window of the display in DISPLAY, writes
// "ready" on its standard output once it has come to the scene's last step, and takes that step.
//   exit-with-editor      exit (0) with the editor open.
//   display-goes          idles the editor until the test takes the display server away (Xlib
//                         then ends the process on the thread that finds the connection broken).
//   exit-while-held       exit (0) while another thread's host call (an autosave's effGetChunk)
//                         holds the plug-in's message loop and waits.
//   unload-after-last     closes the editor and the effect, unloads the library and returns.
//   fork-exit-editor-open, fork-exit-editor-closed, fork-exit-from-a-worker
//                         forks (on the main thread, the last from a thread of its own) with the
//                         effect alive, the editor open or closed; the child calls exit (127) as
//                         when it fails to start a helper program, and the host waits for it. Ends
//                         with 0 once the child has ended, 7 when the child never did.
//   x-errors STEPS...     a host with its own display connection, no X error handler of its own
//                         unless a step sets one, and the bare VST2 entry point of two copies of
//                         the library (the second copied to another path). Steps, in order:
//                         a+ / a- makes an effect of copy a / closes its newest (b+, b-: copy b),
//                         ae opens the editor of copy a's newest effect in a window of the host's,
//                         which the host destroys before it closes the editor (JUCE's connection
//                         then names windows that are gone), a? calls copy a's entry point as a
//                         host that, asked for its version, takes the step h- and answers none
//                         (the library's loop starts and stops around it, quicker than an organ's
//                         life with the same turns of the handlers), a! unloads copy a, h+ sets the
//                         host's handler (which writes "host handler" and hands on to the one it
//                         replaced), h- puts that one back. N*STEP,STEP... takes the steps after
//                         the star N times over. A thread of the host's own makes, opens and
//                         closes each effect and ends, so that nothing but the plug-in itself
//                         keeps a copy loaded. Then "ready", and a request naming no window on the
//                         host's connection: Xlib's default handler, at the end of the chain, ends
//                         the process with 1.
//   errors-meanwhile      a host with its own X error handler, which takes the errors of a
//                         connection of its own, and a thread that makes one failed request after
//                         another there and counts those that never reached the handler. It
//                         wraps Xlib's release of its locks: each time Xlib's global lock is let
//                         go (the plug-in swaps the process's handler under it), that thread's
//                         next error arrives at once. Meanwhile the library's message loop starts
//                         and stops 20 times (the entry point called by a host that gives no
//                         version), and an organ comes and goes. Writes how many errors were
//                         made, how many at once after the lock was let go, and how many were
//                         swallowed; ends with 0 when none was and every swap could have been
//                         followed so, 8 otherwise.
//   static-engine OPTIONS...
//                         a host whose engine is a static object that closes its effect from its
//                         destructor (the editor first, when open; then switches it off and
//                         closes it), which exit() runs after the library's own statics are gone.
//                         The engine makes an effect on the main thread (or, with "worker", on a
//                         thread of its own), prepares it and renders a block; "editor" opens the
//                         editor in a window of the host's and idles it, "editor-closed" closes it
//                         again. "built-on-first-use": the engine is a function-local static
//                         built once the effect is made, before the editor opens (so exit()
//                         destroys the editor's statics before it). "calls-at-exit": the engine
//                         holds a note that sounds, and its destructor first sets a parameter and
//                         renders a block: it ends the process with 13 when the set value reads
//                         back or the block sounds. "fork" forks first: the child calls exit (127)
//                         and the host waits for it (7 when it never ended). Then exit (0), from
//                         a thread of its own with "exit-from-a-worker". The destructor writes
//                         "engine closed" once its effClose has returned, in each process.
//                         "no-display" ends with 9 at once when a display can be opened.
//   switch-on             makes an effect and switches it on (where JUCE's client reads the path of
//                         the host's program to tell which host it runs in), without an editor;
//                         writes "switched on", or "no effect" when the library made none. Ends
//                         with 0 either way, 2 when the library does not load.
//   fork-at-once N        N times for each of the entry point, effOpen and effEditOpen: a fresh
//                         host process makes an effect, opens it and opens its editor, as far as
//                         that call, and forks at once after it; the child calls exit (127).
//                         Writes how many children never ended (each waited for 10 s); 7 when
//                         any.
#include "PluginHost.h"
#include "Vst2Host.h"
#include "Vst2Interface.h"
#include "X11ParentWindow.h"
#include "support/ForkedChild.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
// Xlib's global lock and its release, which the errors-meanwhile scene wraps. The header defines
// min and max as macros.
#include <X11/Xlibint.h>
#undef min
#undef max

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

/** True once the thread named holder and the library's message loop (the thread named
    "Cantiflora VST2") both wait on a lock, as when holder's host call holds the loop; they must be
    seen so in 20 looks in a row. False when that never came. */
bool loopIsHeldBy (const std::string& holder)
{
    const std::filesystem::path tasks ("/proc/self/task");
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
            else if (name == "Cantiflora VST2")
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

/** Forks; the child exits with 127 at once, from the forking thread. The parent waits for it for
    up to half a minute (less than the test's patience, so that the test hears why) or as long as
    given; true when it ended so. */
bool forkedChildExits (std::chrono::seconds patience = std::chrono::seconds (30))
{
    return ::forkedChildExits (127, patience);
}

// The x-errors scenes: a bare VST2 host of two copies of the library and an X error handler.

using XErrorHandlerFunction = int (*) (Display*, XErrorEvent*);
XErrorHandlerFunction replacedByTheHost = nullptr;

int hostErrorHandler (Display* display, XErrorEvent* event)
{
    static const char said[] = "host handler\n";
    static_cast<void> (write (STDOUT_FILENO, said, sizeof (said) - 1));
    return replacedByTheHost != nullptr ? replacedByTheHost (display, event) : 0;
}

vst2::VstIntPtr bareHostCallback (vst2::AEffect*, int opcode, int, vst2::VstIntPtr, void*, float)
{
    return opcode == vst2::audioMasterVersion ? 2400 : 0;
}

/** A host that, asked for its version, puts its old X error handler back and gives none: the
    library's message loop starts and stops within the entry point's call, with the host's restore
    in between, as over an organ's whole life but without building one. */
vst2::VstIntPtr versionlessHostCallback (vst2::AEffect*, int opcode, int, vst2::VstIntPtr, void*, float)
{
    if (opcode == vst2::audioMasterVersion)
        XSetErrorHandler (replacedByTheHost);
    return 0;
}

/** One copy of the library, loaded from its own path, and its effects, newest last. */
struct LibraryCopy
{
    void* handle = nullptr;
    std::vector<vst2::AEffect*> effects;

    bool makeEffect()
    {
        using EntryPoint = vst2::AEffect* (*)(vst2::audioMasterCallback);
        auto entry = reinterpret_cast<EntryPoint> (dlsym (handle, "VSTPluginMain"));
        auto* effect = entry != nullptr ? entry (bareHostCallback) : nullptr;
        if (effect == nullptr || effect->magic != vst2::kEffectMagic)
            return false;
        effect->dispatcher (effect, vst2::effOpen, 0, 0, nullptr, 0.0f);
        effects.push_back (effect);
        return true;
    }

    /** Calls the entry point as versionlessHostCallback's host: the library builds nothing. */
    bool askForNothing()
    {
        using EntryPoint = vst2::AEffect* (*)(vst2::audioMasterCallback);
        auto entry = reinterpret_cast<EntryPoint> (dlsym (handle, "VSTPluginMain"));
        return entry != nullptr && entry (versionlessHostCallback) == nullptr;
    }

    bool closeEffect()
    {
        if (effects.empty())
            return false;
        auto* effect = effects.back();
        effects.pop_back();
        effect->dispatcher (effect, vst2::effClose, 0, 0, nullptr, 0.0f);
        return true;
    }

    bool openAnEditorWhoseWindowGoes()
    {
        if (effects.empty())
            return false;
        auto* effect = effects.back();
        hosttest::X11ParentWindow window (900, 626, false);
        if (! window.isValid() || effect->dispatcher (effect, vst2::effEditOpen, 0, 0, reinterpret_cast<void*> (window.handle()), 0.0f) == 0)
            return false;
        for (int turn = 0; turn < 5; ++turn)
            effect->dispatcher (effect, vst2::effEditIdle, 0, 0, nullptr, 0.0f);
        window.destroyWindow();
        for (int turn = 0; turn < 5; ++turn)
            effect->dispatcher (effect, vst2::effEditIdle, 0, 0, nullptr, 0.0f);
        effect->dispatcher (effect, vst2::effEditClose, 0, 0, nullptr, 0.0f);
        return true;
    }
};

/** Runs call on a thread that ends before this returns; what it returned. */
template <typename Call>
bool onAThreadOfItsOwn (Call&& call)
{
    bool result = false;
    std::thread ([&] { result = call(); }).join();
    return result;
}

/** The steps, each N*STEP,STEP... spelt out N times. */
std::vector<std::string> spelledOut (const std::vector<std::string>& steps)
{
    std::vector<std::string> spelled;
    for (const auto& step : steps)
    {
        const auto star = step.find ('*');
        if (star == std::string::npos)
        {
            spelled.push_back (step);
            continue;
        }
        const auto times = std::stoi (step.substr (0, star));
        for (int time = 0; time < times; ++time)
            for (auto at = star + 1; at <= step.size();)
            {
                const auto comma = std::min (step.find (',', at), step.size());
                spelled.push_back (step.substr (at, comma - at));
                at = comma + 1;
            }
    }
    return spelled;
}

/** The library copied to a folder of its own, as when the plug-in is installed twice; the copy's
    file is gone once it is loaded. Null when it could not be copied or loaded. */
void* loadACopy (const std::string& original)
{
    char folder[] = "/tmp/cantiflora-copy-XXXXXX";
    if (mkdtemp (folder) == nullptr)
        return nullptr;
    const auto copy = std::filesystem::path (folder) / std::filesystem::path (original).filename();
    std::error_code error;
    std::filesystem::copy_file (original, copy, error);
    void* handle = error ? nullptr : dlopen (copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    std::filesystem::remove_all (folder, error);
    return handle;
}

int runXErrorSteps (const std::vector<std::string>& steps)
{
    Display* hostDisplay = XOpenDisplay (nullptr);
    if (hostDisplay == nullptr)
        return 10;

    const auto path = hosttest::deliverablePath (hosttest::Format::vst2);
    LibraryCopy copies[2];
    copies[0].handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    copies[1].handle = loadACopy (path);
    if (copies[0].handle == nullptr || copies[1].handle == nullptr || copies[0].handle == copies[1].handle)
        return 11;

    for (const auto& step : spelledOut (steps))
    {
        auto& copy = copies[step[0] == 'b' ? 1 : 0];
        bool done = false;
        if (step == "a+" || step == "b+")
            done = onAThreadOfItsOwn ([&copy] { return copy.makeEffect(); });
        else if (step == "a-" || step == "b-")
            done = onAThreadOfItsOwn ([&copy] { return copy.closeEffect(); });
        else if (step == "a?")
            done = onAThreadOfItsOwn ([&copy] { return copy.askForNothing(); });
        else if (step == "ae")
            done = onAThreadOfItsOwn ([&copy] { return copy.openAnEditorWhoseWindowGoes(); });
        else if (step == "a!")
            done = copy.effects.empty() && dlclose (std::exchange (copy.handle, nullptr)) == 0;
        else if (step == "h+")
            done = (replacedByTheHost = XSetErrorHandler (hostErrorHandler)) != nullptr;
        else if (step == "h-")
            done = XSetErrorHandler (replacedByTheHost) != nullptr;
        if (! done)
        {
            std::fprintf (stderr, "step %s failed\n", step.c_str());
            return 12;
        }
    }

    sayReady();
    // Xlib's default handler writes to the standard error; the test reads it with the output.
    dup2 (STDOUT_FILENO, STDERR_FILENO);
    XUnmapWindow (hostDisplay, 0x7ffffff0);
    XSync (hostDisplay, False);
    std::fputs ("the error ended nothing\n", stdout);
    std::fflush (stdout);
    return 0;
}

// The static-engine scenes.

/** The loudest sample of one block that effect renders. */
float renderedPeak (vst2::AEffect* effect)
{
    std::vector<std::vector<float>> block (static_cast<size_t> (effect->numOutputs), std::vector<float> (256));
    std::vector<float*> outputs;
    for (auto& channel : block)
        outputs.push_back (channel.data());
    effect->processReplacing (effect, nullptr, outputs.data(), 256);
    float peak = 0.0f;
    for (const auto& channel : block)
        for (const float sample : channel)
            peak = std::max (peak, std::abs (sample));
    return peak;
}

/** Sends effect a middle C that stays held. */
void playANote (vst2::AEffect* effect)
{
    vst2::VstMidiEvent note {};
    note.type = vst2::kVstMidiType;
    note.byteSize = sizeof (note);
    note.midiData[0] = 0x90;
    note.midiData[1] = 60;
    note.midiData[2] = 100;
    std::vector<char> storage (sizeof (vst2::VstEvents) + sizeof (vst2::VstEvent*), 0);
    auto* list = reinterpret_cast<vst2::VstEvents*> (storage.data());
    list->numEvents = 1;
    list->events[0] = reinterpret_cast<vst2::VstEvent*> (&note);
    effect->dispatcher (effect, vst2::effProcessEvents, 0, 0, list, 0.0f);
}

/** True when a parameter set or a block rendered reaches the organ: the set value reads back, or
    the held note sounds. */
bool aCallReachesTheOrgan (vst2::AEffect* effect)
{
    const float before = effect->getParameter (effect, 0);
    effect->setParameter (effect, 0, before < 0.5f ? 0.9f : 0.1f);
    const bool isSet = effect->getParameter (effect, 0) != before;
    return isSet || renderedPeak (effect) > 0.0f;
}

/** A host's engine, made before main and destroyed by exit() after every static that the library
    made once the host loaded it (or, built on first use, between the library's statics). */
struct StaticEngine
{
    vst2::AEffect* effect = nullptr;
    bool isEditorOpen = false;
    /** Sets a parameter and renders a block first, as a host's audio engine may while it winds
        down, and ends the process with 13 when either reached the organ. */
    bool triesCallsAtExit = false;

    ~StaticEngine()
    {
        if (effect == nullptr)
            return;
        if (triesCallsAtExit && aCallReachesTheOrgan (effect))
        {
            static const char said[] = "a call at exit reached the organ\n";
            static_cast<void> (write (STDOUT_FILENO, said, sizeof (said) - 1));
            _exit (13);
        }
        if (isEditorOpen)
            effect->dispatcher (effect, vst2::effEditClose, 0, 0, nullptr, 0.0f);
        effect->dispatcher (effect, vst2::effMainsChanged, 0, 0, nullptr, 0.0f);
        effect->dispatcher (effect, vst2::effClose, 0, 0, nullptr, 0.0f);
        static const char said[] = "engine closed\n";
        static_cast<void> (write (STDOUT_FILENO, said, sizeof (said) - 1));
    }
};

StaticEngine engine;

/** An engine that the host builds on its first use, once the library made its first statics and
    before it made the editor's: exit() destroys it after the editor's and before the library's
    first ones. */
StaticEngine& engineBuiltOnFirstUse()
{
    static StaticEngine built;
    return built;
}

/** Makes the engine's effect, prepared and one block rendered; false when the library gave none. */
bool makeTheEnginesEffect (void* library)
{
    using EntryPoint = vst2::AEffect* (*)(vst2::audioMasterCallback);
    auto entry = reinterpret_cast<EntryPoint> (dlsym (library, "VSTPluginMain"));
    auto* effect = entry != nullptr ? entry (bareHostCallback) : nullptr;
    if (effect == nullptr || effect->magic != vst2::kEffectMagic)
        return false;

    effect->dispatcher (effect, vst2::effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher (effect, vst2::effSetSampleRate, 0, 0, nullptr, 44100.0f);
    effect->dispatcher (effect, vst2::effSetBlockSize, 0, 256, nullptr, 0.0f);
    effect->dispatcher (effect, vst2::effMainsChanged, 0, 1, nullptr, 0.0f);
    renderedPeak (effect);
    engine.effect = effect;
    return true;
}

/** Plays a note until the organ sounds it; false when it never did. */
bool soundsANote (vst2::AEffect* effect)
{
    playANote (effect);
    for (int block = 0; block < 200; ++block)
        if (renderedPeak (effect) > 0.0f)
            return true;
    return false;
}

int runStaticEngine (const std::vector<std::string>& options)
{
    const auto has = [&options] (const char* option) { return std::find (options.begin(), options.end(), option) != options.end(); };
    if (has ("no-display"))
    {
        // The scene needs a host that finds no display at all.
        if (auto* display = XOpenDisplay (nullptr))
        {
            XCloseDisplay (display);
            return 9;
        }
    }

    void* library = dlopen (hosttest::deliverablePath (hosttest::Format::vst2).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return 2;

    bool isMade = false;
    if (has ("worker"))
        std::thread ([&] { isMade = makeTheEnginesEffect (library); }).join();
    else
        isMade = makeTheEnginesEffect (library);
    if (! isMade)
        return 3;

    auto* engineInUse = &engine;
    if (has ("built-on-first-use"))
    {
        engineInUse = &engineBuiltOnFirstUse();
        engineInUse->effect = std::exchange (engine.effect, nullptr);
    }
    if (has ("calls-at-exit"))
    {
        if (! soundsANote (engineInUse->effect))
            return 3;
        engineInUse->triesCallsAtExit = true;
    }

    if (has ("editor") || has ("editor-closed"))
    {
        // The host's window stays to the process's end: a forked child that destroyed it would
        // destroy the parent's, on the connection the two share.
        static const auto* editorWindow = new hosttest::X11ParentWindow (900, 626);
        auto* effect = engineInUse->effect;
        if (! editorWindow->isValid() || effect->dispatcher (effect, vst2::effEditOpen, 0, 0, reinterpret_cast<void*> (editorWindow->handle()), 0.0f) == 0)
            return 3;
        engineInUse->isEditorOpen = true;
        for (int turn = 0; turn < 5; ++turn)
            effect->dispatcher (effect, vst2::effEditIdle, 0, 0, nullptr, 0.0f);
        if (has ("editor-closed"))
        {
            effect->dispatcher (effect, vst2::effEditClose, 0, 0, nullptr, 0.0f);
            engineInUse->isEditorOpen = false;
        }
    }

    sayReady();
    if (has ("fork") && ! forkedChildExits())
        return 7;
    if (has ("exit-from-a-worker"))
        std::thread ([] { std::exit (0); }).join();
    std::exit (0);
}

// The fork-at-once scene.

/** The calls after which a host of the fork-at-once scene forks. */
enum class ForkPoint
{
    afterTheEntryPoint,
    afterEffOpen,
    afterEffEditOpen
};

/** A host of its own, in a process that loaded nothing of the library before: makes an effect,
    opens it and opens its editor, as far as point, and forks at once after that call. The child
    calls exit (127). Ends with 0 when the child ended, 7 when it never did (it waited 10 s: a
    child's exit takes milliseconds), other values when a call failed. */
int forkAtOnceInAFreshHost (ForkPoint point)
{
    void* library = dlopen (hosttest::deliverablePath (hosttest::Format::vst2).c_str(), RTLD_NOW | RTLD_LOCAL);
    using EntryPoint = vst2::AEffect* (*)(vst2::audioMasterCallback);
    auto entry = library != nullptr ? reinterpret_cast<EntryPoint> (dlsym (library, "VSTPluginMain")) : nullptr;
    if (entry == nullptr)
        return 2;
    // The host's window stays to the process's end, as in the static-engine scenes.
    static const auto* window = new hosttest::X11ParentWindow (900, 626);
    if (! window->isValid())
        return 3;

    constexpr auto childPatience = std::chrono::seconds (10);
    auto* effect = entry (bareHostCallback);
    if (point == ForkPoint::afterTheEntryPoint)
        return forkedChildExits (childPatience) ? 0 : 7;
    if (effect == nullptr)
        return 3;
    effect->dispatcher (effect, vst2::effOpen, 0, 0, nullptr, 0.0f);
    if (point == ForkPoint::afterEffOpen)
        return forkedChildExits (childPatience) ? 0 : 7;
    if (effect->dispatcher (effect, vst2::effEditOpen, 0, 0, reinterpret_cast<void*> (window->handle()), 0.0f) == 0)
        return 3;
    return forkedChildExits (childPatience) ? 0 : 7;
}

/** N times for each fork point, a fresh host (a process forked from this one, which never loads
    the library) forks at once after the call (forkAtOnceInAFreshHost): the statics that the library
    and JUCE make on first use are made anew in each. Writes how many children never ended; ends
    with 0 when all did, 7 otherwise. */
int runForkAtOnce (int repetitions)
{
    int forks = 0;
    int hung = 0;
    for (int repetition = 0; repetition < repetitions; ++repetition)
        for (const auto point : { ForkPoint::afterTheEntryPoint, ForkPoint::afterEffOpen, ForkPoint::afterEffEditOpen })
        {
            std::fflush (stdout);
            const pid_t host = fork();
            if (host < 0)
                return 2;
            if (host == 0)
                _exit (forkAtOnceInAFreshHost (point));

            // The host exits once its child ended or was given up (so within 10 s), unless the
            // host's own exit hangs: it may take as long as the test lets it.
            int status = 0;
            if (waitpid (host, &status, 0) != host || ! WIFEXITED (status))
                return 2;
            ++forks;
            if (WEXITSTATUS (status) == 7)
                ++hung;
            else if (WEXITSTATUS (status) != 0)
                return WEXITSTATUS (status);
        }

    sayReady();
    std::printf ("%d of %d children never ended\n", hung, forks);
    std::fflush (stdout);
    return hung == 0 ? 0 : 7;
}

// The errors-meanwhile scene.

std::atomic<bool> injectsErrors { false };
/** The errors asked of the failing thread each time Xlib's global lock was let go, and the last it
    made. */
std::atomic<int> errorsAsked { 0 };
std::atomic<int> errorsMade { 0 };
std::atomic<Display*> failingConnection { nullptr };
std::atomic<std::thread::id> failingThread {};
std::atomic<int> errorsReachingTheHost { 0 };

/** Xlib's own release of its locks, which the scene wraps. */
void (*xlibsUnlock) (LockInfoPtr) = nullptr;

/** Lets one of Xlib's locks go. When it is the global lock, the one under which the plug-in reads
    and sets the process's error handler in one step (as XSetErrorHandler does), the failing
    thread's next error arrives at once, right after the swap, and this returns once it was
    handled (or after ten seconds). */
void unlockAndAskForAnError (LockInfoPtr lock)
{
    xlibsUnlock (lock);
    if (lock != _Xglobal_lock || ! injectsErrors.load() || std::this_thread::get_id() == failingThread.load())
        return;

    const int asked = ++errorsAsked;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (errorsMade.load() < asked && std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
}

int countingHostHandler (Display* display, XErrorEvent* event)
{
    if (display == failingConnection.load())
    {
        ++errorsReachingTheHost;
        return 0;
    }
    return replacedByTheHost != nullptr ? replacedByTheHost (display, event) : 0;
}

vst2::VstIntPtr hostWithoutAVersion (vst2::AEffect*, int, int, vst2::VstIntPtr, void*, float)
{
    return 0;
}

int runErrorsMeanwhile()
{
    Display* failing = XOpenDisplay (nullptr);
    if (failing == nullptr)
        return 10;
    failingConnection = failing;
    replacedByTheHost = XSetErrorHandler (countingHostHandler);
    // Xlib runs with its thread support (libX11 1.8 sets it up on load), so it has a lock to let go.
    if (_XUnlockMutex_fn == nullptr || _Xglobal_lock == nullptr)
        return 13;
    xlibsUnlock = _XUnlockMutex_fn;
    _XUnlockMutex_fn = unlockAndAskForAnError;

    LibraryCopy copy;
    copy.handle = dlopen (hosttest::deliverablePath (hosttest::Format::vst2).c_str(), RTLD_NOW | RTLD_LOCAL);
    using EntryPoint = vst2::AEffect* (*)(vst2::audioMasterCallback);
    auto entry = copy.handle != nullptr ? reinterpret_cast<EntryPoint> (dlsym (copy.handle, "VSTPluginMain")) : nullptr;
    if (entry == nullptr)
        return 11;
    // JUCE looks once, when its display first opens, whether the server shares memory, under an
    // X error handler of its own; that is JUCE's, and it comes before the errors do.
    if (! onAThreadOfItsOwn ([entry] { return entry (hostWithoutAVersion) == nullptr; }))
        return 12;

    std::atomic<bool> fails { true };
    std::atomic<int> swallowed { 0 };
    std::atomic<int> made { 0 };
    std::thread failingOne ([&] {
        failingThread = std::this_thread::get_id();
        while (fails)
        {
            const int asked = errorsAsked.load();
            const int reachedBefore = errorsReachingTheHost.load();
            XUnmapWindow (failing, 0x7ffffff0);
            XSync (failing, False);
            ++made;
            if (errorsReachingTheHost.load() == reachedBefore)
                ++swallowed;
            errorsMade = asked;
        }
    });

    injectsErrors = true;
    bool isDone = true;
    for (int turn = 0; turn < 20 && isDone; ++turn)
        isDone = onAThreadOfItsOwn ([entry] { return entry (hostWithoutAVersion) == nullptr; });
    isDone = isDone && onAThreadOfItsOwn ([&copy] { return copy.makeEffect(); }) && onAThreadOfItsOwn ([&copy] { return copy.closeEffect(); });
    injectsErrors = false;
    fails = false;
    failingOne.join();

    sayReady();
    // Each start and stop of the loop sets and puts back the handler once at least.
    const int swaps = 2 * (20 + 1);
    std::printf ("%d errors, %d of them at once after Xlib's global lock was let go, %d swallowed\n", made.load(), errorsAsked.load(), swallowed.load());
    std::fflush (stdout);
    if (! isDone)
        return 12;
    return swallowed == 0 && errorsAsked >= swaps ? 0 : 8;
}

/** The switch-on scene. */
int runSwitchOn()
{
    std::string error;
    auto library = hosttest::loadLibrary (hosttest::Format::vst2, hosttest::deliverablePath (hosttest::Format::vst2), error);
    if (library == nullptr)
    {
        std::fprintf (stderr, "%s\n", error.c_str());
        return 2;
    }
    auto instance = library->createInstance();
    const bool switchedOn = instance != nullptr && instance->prepare (44100.0, 256);
    std::fputs (instance == nullptr ? "no effect\n" : switchedOn ? "switched on\n"
                                                                 : "not switched on\n",
                stdout);
    std::fflush (stdout);
    instance.reset();
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    using namespace hosttest;

    const std::string scene = argc > 1 ? argv[1] : "";
    if (scene == "x-errors")
        return runXErrorSteps (std::vector<std::string> (argv + 2, argv + argc));
    if (scene == "errors-meanwhile")
        return runErrorsMeanwhile();
    if (scene == "static-engine")
        return runStaticEngine (std::vector<std::string> (argv + 2, argv + argc));
    if (scene == "fork-at-once")
        return runForkAtOnce (argc > 2 ? std::atoi (argv[2]) : 20);
    if (scene == "switch-on")
        return runSwitchOn();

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

    if (scene == "fork-exit-editor-open" || scene == "fork-exit-editor-closed")
    {
        if (scene == "fork-exit-editor-closed")
            instance->closeEditorWindow();
        sayReady();
        const bool childEnded = forkedChildExits();
        instance->idle (50);
        return childEnded ? 0 : 7;
    }

    if (scene == "fork-exit-from-a-worker")
    {
        sayReady();
        bool childEnded = false;
        std::thread worker ([&childEnded] { childEnded = forkedChildExits(); });
        worker.join();
        instance->idle (50);
        return childEnded ? 0 : 7;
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
