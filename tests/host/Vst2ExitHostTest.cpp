// A host process that ends while the VST2 organ is alive ends: by exit with the editor open, when
// the display server goes away under the open editor (Xlib ends the process from the plug-in's
// window thread), by exit while another thread's host call holds the plug-in, and by returning
// after it unloaded the library. A child that the host forks ends when it calls exit. And the X
// error handler the plug-in sets while its window thread runs keeps the process's chain of
// handlers sound, whatever order the host, the plug-in and a second copy of the plug-in set and
// remove theirs in: an error on the host's own connection reaches the host's handler once and
// Xlib's default handler at the end, which ends the process; an error that another thread of the
// host gets while the plug-in sets or removes its handler reaches the handler it replaced. A host
// whose static engine closes the organ's effect while exit() runs, after the plug-in's own statics
// are gone, ends too, and so does its forked child; so does one whose engine was built before the
// editor opened when a worker calls exit(), and no parameter set or block rendered once the exit
// has begun reaches the organ. A child forked at once after the entry point, effOpen or
// effEditOpen ends when it calls exit. Each scene runs in a process of its own (Vst2ExitProbe),
// which must end on its own.
#include "support/SanitizerBuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
/** How long a step may take on a busy machine before the test gives up on it. */
constexpr auto patience = std::chrono::seconds (60);
/** How long the probe may take to come to its scene's last step: some scenes go through a
    thousand lifetimes of the plug-in's message loop first. */
constexpr auto patienceForTheSteps = std::chrono::seconds (600);

/** How the host process must end: any exit status, an exit with 0, or Xlib's default error
    handler's exit with 1 after its report of the host's failed request. */
enum class Ending
{
    anyExit,
    withZero,
    byXlibsDefaultErrorHandler
};

/** The display the host process finds in DISPLAY. */
enum class ProbeDisplay
{
    theTests,
    /** One the scene starts, and may take away. */
    ofItsOwn,
    /** A display number no server has. */
    none
};

struct ExitScene
{
    const char* name;
    std::vector<std::string> probeArguments;
    ProbeDisplay display;
    Ending ending;
    /** How often the host's own X error handler must report the error. */
    int hostHandlerCalls = 0;
    /** How often a static engine of the host's must report that its effClose returned, in the
        host and in its forked child. */
    int engineCloses = 0;
};

/** Names the case in the test's listing. */
void PrintTo (const ExitScene& value, std::ostream* out)
{
    *out << value.name;
}

std::string sceneLabel (const testing::TestParamInfo<ExitScene>& info)
{
    return info.param.name;
}

/** True for the scenes whose host forks a child that exits. */
bool forksAChild (const ExitScene& scene)
{
    const auto& arguments = scene.probeArguments;
    return arguments.front().rfind ("fork-", 0) == 0 || std::find (arguments.begin(), arguments.end(), "fork") != arguments.end();
}

/** A display name that no server answers: a number far above those that servers take first and
    that has no server's lock file. */
std::string displayWithoutAServer()
{
    int number = 3900;
    while (access (("/tmp/.X" + std::to_string (number) + "-lock").c_str(), F_OK) == 0)
        ++number;
    return ":" + std::to_string (number);
}

/** A child process started from an argument list, its standard output readable through a pipe. */
class Child
{
public:
    Child (std::vector<std::string> arguments, const std::vector<std::string>& extraEnvironment, int outputFd = STDOUT_FILENO)
    {
        int fds[2] = { -1, -1 };
        if (pipe2 (fds, O_CLOEXEC) != 0)
            return;
        output = fds[0];

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, fds[1], outputFd);

        // This process's environment, each variable of extraEnvironment in place of its own.
        std::vector<std::string> environment (extraEnvironment);
        const auto isReplaced = [&extraEnvironment] (const std::string& entry) {
            const auto name = entry.substr (0, entry.find ('=') + 1);
            return std::any_of (extraEnvironment.begin(), extraEnvironment.end(), [&name] (const std::string& extra) { return extra.rfind (name, 0) == 0; });
        };
        for (char** entry = environ; *entry != nullptr; ++entry)
            if (! isReplaced (*entry))
                environment.emplace_back (*entry);

        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back (argument.data());
        argv.push_back (nullptr);
        std::vector<char*> envp;
        for (auto& entry : environment)
            envp.push_back (entry.data());
        envp.push_back (nullptr);

        if (posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid = 0;
        posix_spawn_file_actions_destroy (&actions);
        close (fds[1]);
    }

    ~Child()
    {
        if (pid != 0 && ! hasEnded)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
        if (output >= 0)
            close (output);
    }

    Child (const Child&) = delete;
    Child& operator= (const Child&) = delete;

    bool isRunning() const { return pid != 0 && ! hasEnded; }

    /** Reads the child's output until it holds text or the patience runs out; what it read, up to and
        including text (what came after it waits for the next read). */
    std::string readUntil (const std::string& text, std::chrono::seconds howLong = patience)
    {
        // The child may write on at once, and one read can take both.
        auto received = std::exchange (unread, {});
        const auto end = std::chrono::steady_clock::now() + howLong;
        while (received.find (text) == std::string::npos && std::chrono::steady_clock::now() < end)
        {
            pollfd watched { output, POLLIN, 0 };
            if (poll (&watched, 1, 100) <= 0)
                continue;
            char buffer[256];
            const auto count = read (output, buffer, sizeof (buffer));
            if (count <= 0)
                break;
            received.append (buffer, static_cast<size_t> (count));
        }
        if (const auto at = received.find (text); at != std::string::npos)
        {
            unread = received.substr (at + text.size());
            received.resize (at + text.size());
        }
        return received;
    }

    /** Reads the child's output until it closes it or the patience runs out; what it read. */
    std::string readToEnd() { return readUntil (std::string (1, '\0')); }

    /** Waits for the child to end, up to the patience; true when it ended. */
    bool waitForEnd()
    {
        const auto end = std::chrono::steady_clock::now() + patience;
        while (! hasEnded && std::chrono::steady_clock::now() < end)
        {
            const auto result = waitpid (pid, &status, WNOHANG);
            if (result == pid || (result < 0 && errno != EINTR))
                hasEnded = true;
            else
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        return hasEnded;
    }

    void stop()
    {
        if (isRunning())
        {
            kill (pid, SIGTERM);
            waitForEnd();
        }
    }

    int exitStatus() const { return status; }

private:
    pid_t pid = 0;
    int output = -1;
    /** Output read past the text a readUntil waited for. */
    std::string unread;
    int status = 0;
    bool hasEnded = false;
};

int countOf (const std::string& text, const std::string& part)
{
    int count = 0;
    for (auto at = text.find (part); at != std::string::npos; at = text.find (part, at + part.size()))
        ++count;
    return count;
}

/** An x-errors scene of the probe: its steps, then an error on the host's connection. */
ExitScene xErrorScene (const char* name, std::vector<std::string> steps, int hostHandlerCalls)
{
    steps.insert (steps.begin(), "x-errors");
    return { name, std::move (steps), ProbeDisplay::theTests, Ending::byXlibsDefaultErrorHandler, hostHandlerCalls };
}

/** A static-engine scene of the probe: a host whose static engine closes the effect during exit(),
    in each process that exits. */
ExitScene staticEngineScene (const char* name, std::vector<std::string> options, ProbeDisplay display)
{
    const bool forks = std::find (options.begin(), options.end(), "fork") != options.end();
    if (display == ProbeDisplay::none)
        options.push_back ("no-display");
    options.insert (options.begin(), "static-engine");
    return { name, std::move (options), display, Ending::withZero, 0, forks ? 2 : 1 };
}

class Vst2ExitHostTest : public testing::TestWithParam<ExitScene>
{
};

TEST_P (Vst2ExitHostTest, TheHostProcessEnds)
{
    const auto& scene = GetParam();

    // AddressSanitizer's allocator in this toolchain keeps its locks across fork: a child that
    // allocates on its way out, when another thread of the host held one at the fork, waits for
    // ever, whatever the plug-in does. The ordinary build runs these scenes.
    if (sanitizerbuild::active && forksAChild (scene))
        GTEST_SKIP() << "the sanitizer's allocator is not safe to use in a forked child";

    // A display server of the scene's own, which it can take away; it writes its number on fd 3.
    std::unique_ptr<Child> server;
    std::vector<std::string> probeEnvironment;
    if (scene.display == ProbeDisplay::none)
        probeEnvironment.push_back ("DISPLAY=" + displayWithoutAServer());
    if (scene.display == ProbeDisplay::ofItsOwn)
    {
        server = std::make_unique<Child> (std::vector<std::string> { "Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1280x800x24" }, std::vector<std::string> {}, 3);
        const auto number = server->readUntil ("\n");
        ASSERT_FALSE (number.empty()) << "Xvfb did not start";
        probeEnvironment.push_back ("DISPLAY=:" + number.substr (0, number.find ('\n')));
    }

    // A sanitizer build would report what a process that exits with a plug-in alive leaves.
    probeEnvironment.push_back ("ASAN_OPTIONS=detect_leaks=0");
    std::vector<std::string> arguments { CANTIFLORA_VST2_EXIT_PROBE };
    arguments.insert (arguments.end(), scene.probeArguments.begin(), scene.probeArguments.end());
    Child probe (arguments, probeEnvironment);
    ASSERT_TRUE (probe.isRunning()) << "the probe did not start";
    ASSERT_NE (probe.readUntil ("ready\n", patienceForTheSteps).find ("ready"), std::string::npos) << "the probe did not come to the scene's last step";

    if (server != nullptr)
        server->stop();

    const bool readsOutput = scene.ending != Ending::anyExit;
    const auto afterReady = readsOutput ? probe.readToEnd() : std::string();
    ASSERT_TRUE (probe.waitForEnd()) << "the host process did not end";
    ASSERT_TRUE (WIFEXITED (probe.exitStatus())) << "the host process ended by signal " << WTERMSIG (probe.exitStatus()) << "\n"
                                                 << afterReady;
    const auto status = WEXITSTATUS (probe.exitStatus());
    if (scene.ending == Ending::withZero)
    {
        const char* const why = status == 7    ? "a child the host forked did not end when it called exit"
                                : status == 8  ? "an X error of another thread's reached no handler of the host's"
                                : status == 13 ? "a call made once the exit had begun reached the organ"
                                               : "";
        EXPECT_EQ (status, 0) << why << "\n"
                              << afterReady;
    }
    EXPECT_EQ (countOf (afterReady, "engine closed"), scene.engineCloses) << afterReady;
    if (scene.ending == Ending::byXlibsDefaultErrorHandler)
    {
        EXPECT_EQ (status, 1) << afterReady;
        EXPECT_NE (afterReady.find ("BadWindow"), std::string::npos) << "Xlib's default handler did not report the error:\n"
                                                                     << afterReady;
        EXPECT_EQ (countOf (afterReady, "host handler"), scene.hostHandlerCalls) << afterReady;
    }
}

INSTANTIATE_TEST_SUITE_P (Scenes,
                          Vst2ExitHostTest,
                          testing::Values (ExitScene { "ExitWithTheEditorOpen", { "exit-with-editor" }, ProbeDisplay::theTests, Ending::withZero },
                                           ExitScene { "TheDisplayServerGoesUnderTheOpenEditor", { "display-goes" }, ProbeDisplay::ofItsOwn, Ending::anyExit },
                                           ExitScene { "ExitWhileAnAutosaveHoldsThePlugin", { "exit-while-held" }, ProbeDisplay::theTests, Ending::withZero },
                                           ExitScene { "UnloadAfterTheLastEffect", { "unload-after-last" }, ProbeDisplay::theTests, Ending::withZero },
                                           ExitScene { "AForkedChildExitsWithTheEditorOpen", { "fork-exit-editor-open" }, ProbeDisplay::theTests, Ending::withZero },
                                           ExitScene { "AForkedChildExitsWithTheEditorClosed", { "fork-exit-editor-closed" }, ProbeDisplay::theTests, Ending::withZero },
                                           ExitScene { "AChildForkedFromAWorkerExits", { "fork-exit-from-a-worker" }, ProbeDisplay::theTests, Ending::withZero },
                                           ExitScene { "AnotherThreadsErrorsWhileTheHandlerComesAndGoes", { "errors-meanwhile" }, ProbeDisplay::theTests, Ending::withZero },
                                           ExitScene { "AChildForkedAtOnceAfterEachCallExits", { "fork-at-once", "10" }, ProbeDisplay::theTests, Ending::withZero }),
                          sceneLabel);

// The engine's effClose returns at once, the editor open or not, the display there or not, in the
// host and in a child it forked; before, it waited for ever for a message thread.
INSTANTIATE_TEST_SUITE_P (StaticEngine,
                          Vst2ExitHostTest,
                          testing::Values (staticEngineScene ("TheEditorOpen", { "editor" }, ProbeDisplay::theTests),
                                           staticEngineScene ("TheEditorOpenedAndClosedBefore", { "editor-closed" }, ProbeDisplay::theTests),
                                           staticEngineScene ("NoEditorEverOpened", {}, ProbeDisplay::theTests),
                                           staticEngineScene ("NoDisplay", {}, ProbeDisplay::none),
                                           staticEngineScene ("TheEffectMadeOnAWorkerTheEditorOpen", { "worker", "editor" }, ProbeDisplay::theTests),
                                           staticEngineScene ("AForkedChildExitsTheEditorOpen", { "editor", "fork" }, ProbeDisplay::theTests),
                                           staticEngineScene ("AForkedChildExitsTheEditorClosedBefore", { "editor-closed", "fork" }, ProbeDisplay::theTests),
                                           staticEngineScene ("AForkedChildExitsNoDisplay", { "fork" }, ProbeDisplay::none),
                                           staticEngineScene ("BuiltBeforeTheEditorOpensExitFromAWorker", { "built-on-first-use", "editor", "exit-from-a-worker" }, ProbeDisplay::theTests),
                                           staticEngineScene ("ItsParameterSetAndBlockAtExitReachNothing", { "calls-at-exit" }, ProbeDisplay::theTests),
                                           staticEngineScene ("BuiltBeforeTheEditorOpensItsCallsAtExitFromAWorkerReachNothing", { "built-on-first-use", "calls-at-exit", "editor", "exit-from-a-worker" }, ProbeDisplay::theTests)),
                          sceneLabel);

// Each scene's error must reach the host's handler as often as the scene says (once while the host
// has it set) and end at Xlib's default handler; before, the second organ's handler handed on to
// the host's, which handed back to it, for ever. A handler the host put back out of turn reaches
// the handlers it reached when the host set it, not one the host removed; and however often the
// host puts its handler back out of turn around the organ's life, the organ's own errors (its
// editor's, in a window the host destroyed) end nothing: before, the plug-in's handler ran out of
// places after 16 such lives and left those errors to the host's handler and Xlib's default. Nor
// do they when two copies' organs take turns a hundred times (before, the first copy ran out of
// places after about 31), or when the host's error trap around the organ's making took the
// plug-in's handler out of the chain before the editor opened.
INSTANTIATE_TEST_SUITE_P (XErrors,
                          Vst2ExitHostTest,
                          testing::Values (xErrorScene ("NoHandlerButTheOrgans", { "a+" }, 0),
                                           xErrorScene ("TheHostsHandlerSetWhileTheOrganRuns", { "a+", "h+" }, 1),
                                           xErrorScene ("ANewOrganAfterTheHostSetItsHandler", { "a+", "h+", "a-", "a+" }, 1),
                                           xErrorScene ("TheHostPutsItsHandlerBackAfterTheOrganCloses", { "a+", "h+", "a-", "h-", "a+" }, 0),
                                           xErrorScene ("TheHostRemovesItsHandlerOutOfTurn", { "h+", "a+", "h-", "a-", "a+" }, 0),
                                           xErrorScene ("TwoCopiesAndANewOrganOfTheFirst", { "a+", "b+", "a-", "a+" }, 0),
                                           xErrorScene ("TwoCopiesEachMakingANewOrgan", { "a+", "b+", "a-", "b-", "a+", "b+", "a-", "a+" }, 0),
                                           xErrorScene ("TwoCopiesAndTheHostsHandler", { "a+", "b+", "h+", "a-", "b-", "b+", "a+" }, 1),
                                           xErrorScene ("TheFirstCopyUnloadedUnderTheHostsHandler", { "a+", "h+", "a-", "a!", "b+" }, 1),
                                           xErrorScene ("TwoCopiesAndTheHostsOldHandlerPutBackOutOfTurn", { "a+", "b+", "a-", "h+", "a+", "h-" }, 0),
                                           xErrorScene ("TheThousandthOrganAfterTheHostsOutOfTurnRestores", { "1000*h+,a?", "h+", "a+", "h-", "a-", "h+", "a+", "ae", "a-", "h-" }, 0),
                                           // Under a sanitizer a third as many: still past the 31 or so that used up the places.
                                           xErrorScene ("TwoCopiesTakingTurnsAHundredTimes", { "a+", std::to_string (sanitizerbuild::repetitions (100, 3)) + "*b+,a-,a+,b-", "ae", "a-" }, 0),
                                           xErrorScene ("AnEditorAfterTheHostsTrapAroundTheMaking", { "h+", "a+", "h-", "ae", "a-" }, 0)),
                          sceneLabel);
} // namespace
