// The skin cache's decoding threads left behind in the middle of an image, and the process that
// exits, or unloads the library, meanwhile: the exit waits for none of them (they have nothing
// left to give), and the unloading waits for each no longer than its next row. Nor does the
// unloading of another copy of the library wait for them, nor the exit of a child that the
// process forks; and a host that unloads the library as it exits, after the library's static
// objects went, unmaps nothing under them. A probe process (SkinDecodingExitProbe) sets the scene through the library of the
// cache alone (SkinDecodingModule) and ends; the test waits for its end, and a watchdog ends a
// probe that waits for ever.
#include "host/ScopedDataHome.h"
#include "support/SanitizerBuild.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <ostream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
struct Scene
{
    const char* name;
    const char* argument;
};

std::string sceneName (const testing::TestParamInfo<Scene>& info)
{
    return info.param.name;
}

/** Names the case in the test's listing. */
void PrintTo (const Scene& scene, std::ostream* out)
{
    *out << scene.argument;
}

class SkinDecodingExit : public testing::TestWithParam<Scene>
{
};
} // namespace

TEST_P (SkinDecodingExit, TheProbeEndsWhileDecodingThreadsLeftBehindAreHeldMidImage)
{
    // The sanitizers' runtimes are not safe to use in a child forked from a process with threads.
    if (sanitizerbuild::active && std::string (GetParam().argument) == "fork")
        GTEST_SKIP() << "the sanitizer's runtime is not safe to use in a forked child";

    const hosttest::ScopedDataHome dataHome ("skin-decoding-exit");
    std::vector<std::string> arguments { CANTIFLORA_SKIN_DECODING_EXIT_PROBE, CANTIFLORA_SKIN_DECODING_MODULE, GetParam().argument };
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back (argument.data());
    argv.push_back (nullptr);

    pid_t probe = 0;
    ASSERT_EQ (posix_spawn (&probe, argv[0], nullptr, nullptr, argv.data(), environ), 0) << "the probe did not start";
    // Before, the exit and the unloading each waited for the held threads to finish their image,
    // for ever: the watchdog ends the probe, and the test fails.
    const Watchdog watchdog (Watchdog::generousBound, [probe] { kill (probe, SIGKILL); });
    int status = 0;
    pid_t ended = 0;
    do
        ended = waitpid (probe, &status, 0);
    while (ended < 0 && errno == EINTR);
    ASSERT_EQ (ended, probe);
    EXPECT_FALSE (watchdog.fired()) << "the probe did not end";
    ASSERT_TRUE (WIFEXITED (status)) << "the probe ended by signal " << WTERMSIG (status);
    const auto exitStatus = WEXITSTATUS (status);
    const char* const why = exitStatus == 5   ? "a thread left behind decoded a further row"
                            : exitStatus == 6 ? "the forked child did not end with 0"
                                              : "the scene could not be set";
    EXPECT_EQ (exitStatus, 0) << why;
}

INSTANTIATE_TEST_SUITE_P (Scenes,
                          SkinDecodingExit,
                          testing::Values (Scene { "TheProcessExits", "exit" },
                                           Scene { "TheLibraryIsUnloaded", "unload" },
                                           Scene { "AnotherCopyIsUnloaded", "other-copy" },
                                           Scene { "AForkedChildExits", "fork" },
                                           Scene { "AnExitHandlerOfTheHostUnloadsTheLibrary", "unload-at-exit" }),
                          sceneName);
