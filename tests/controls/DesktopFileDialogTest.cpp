// The desktop's file dialog run as a program of its own: a stand-in "zenity" on $PATH answers as
// the real one does (a path on its output, status 0; status 1 when cancelled). A path that is not
// UTF-8 never becomes a path, the arguments say what the dialog is for, and nothing of this
// process (its working folder, its environment) changes. Hosts with habits of their own (taking
// their children's exit status, running without stdin and stdout, ignoring or blocking signals,
// holding descriptors open across exec) still get the answer and pass the program none of it; a
// program that cannot be started is told as what failed.
#include "controls/DesktopFileDialog.h"

#include "MessagePump.h"
#include "core/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace torvel
{
/** Outcomes by name in the failure messages. */
void PrintTo (DesktopFileDialog::Outcome outcome, std::ostream* stream)
{
    constexpr const char* names[] = { "chosen", "cancelled", "pathNotUtf8", "noDialogProgram", "couldNotStart" };
    *stream << names[static_cast<int> (outcome)];
}
} // namespace torvel

namespace
{
using torvel::DesktopFileDialog;
using Outcome = DesktopFileDialog::Outcome;

/** Something a host does to its process, undone when the object goes. */
class HostHabit
{
public:
    virtual ~HostHabit() = default;
};

/** SIGCHLD's disposition for the object's life: SIG_IGN, or SA_NOCLDWAIT, has the kernel reap
    every child at once. */
class ScopedChildSignal final : public HostHabit
{
public:
    ScopedChildSignal (void (*handler) (int), int flags)
    {
        struct sigaction action = {};
        action.sa_handler = handler;
        action.sa_flags = flags;
        sigemptyset (&action.sa_mask);
        ::sigaction (SIGCHLD, &action, &previous);
    }

    ~ScopedChildSignal() override { ::sigaction (SIGCHLD, &previous, nullptr); }

private:
    struct sigaction previous = {};
};

/** A thread that waits for any child of the process and so reaps each as it ends, as a host with
    a process manager of its own does. */
class ChildReaper final : public HostHabit
{
public:
    ~ChildReaper() override
    {
        stop.store (true);
        thread.join();
    }

private:
    std::atomic<bool> stop { false };
    std::thread thread { [this] {
        while (! stop.load())
            if (::waitpid (-1, nullptr, 0) < 0)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
    } };
};

/** Closes stdin and stdout for the object's life, as a host started without them has them; the
    test runner's are kept aside and put back. */
class ScopedClosedStandardStreams
{
public:
    ScopedClosedStandardStreams()
    {
        for (const int stream : { STDIN_FILENO, STDOUT_FILENO })
        {
            kept[stream] = ::fcntl (stream, F_DUPFD_CLOEXEC, keptAbove);
            ::close (stream);
        }
    }

    ~ScopedClosedStandardStreams()
    {
        for (const int stream : { STDIN_FILENO, STDOUT_FILENO })
        {
            ::dup2 (kept[stream], stream);
            ::close (kept[stream]);
        }
    }

private:
    static constexpr int keptAbove = 100;
    int kept[2] = { -1, -1 };

    JUCE_DECLARE_NON_COPYABLE (ScopedClosedStandardStreams)
};

/** The process's descriptor limit lowered to its lowest free descriptor for the object's life: no
    further descriptor can be opened (EMFILE). */
class ScopedNoFreeDescriptor
{
public:
    ScopedNoFreeDescriptor()
    {
        ::getrlimit (RLIMIT_NOFILE, &previous);
        const int lowestFree = ::open ("/dev/null", O_RDONLY | O_CLOEXEC);
        ::close (lowestFree);
        auto lowered = previous;
        lowered.rlim_cur = static_cast<rlim_t> (lowestFree);
        ::setrlimit (RLIMIT_NOFILE, &lowered);
    }

    ~ScopedNoFreeDescriptor() { ::setrlimit (RLIMIT_NOFILE, &previous); }

private:
    struct rlimit previous = {};

    JUCE_DECLARE_NON_COPYABLE (ScopedNoFreeDescriptor)
};

/** A host started with nohup (SIGHUP ignored) that blocks SIGTERM on its message thread and holds
    a descriptor open without close-on-exec, for the object's life. */
class ScopedSignalsAndDescriptor
{
public:
    ScopedSignalsAndDescriptor()
    {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset (&ignore.sa_mask);
        ::sigaction (SIGHUP, &ignore, &previousHangUp);

        sigset_t terminate;
        sigemptyset (&terminate);
        sigaddset (&terminate, SIGTERM);
        ::pthread_sigmask (SIG_BLOCK, &terminate, &previousMask);

        const int opened = ::open ("/dev/null", O_RDONLY | O_CLOEXEC);
        descriptor = ::fcntl (opened, F_DUPFD, heldAbove);
        ::close (opened);
    }

    ~ScopedSignalsAndDescriptor()
    {
        ::close (descriptor);
        ::pthread_sigmask (SIG_SETMASK, &previousMask, nullptr);
        ::sigaction (SIGHUP, &previousHangUp, nullptr);
    }

    int descriptor = -1;

private:
    static constexpr int heldAbove = 200;
    struct sigaction previousHangUp = {};
    sigset_t previousMask {};

    JUCE_DECLARE_NON_COPYABLE (ScopedSignalsAndDescriptor)
};

struct DesktopFileDialogFixture : testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::ScopedDataFolder data;
    juce::File bin = data.root().getChildFile ("bin");
    juce::File arguments = data.root().getChildFile ("arguments");
    testsupport::ScopedEnvironment path { "PATH", bin.getFullPathName().toRawUTF8() };
    testsupport::ScopedEnvironment kde { "KDE_FULL_SESSION", nullptr };

    DesktopFileDialogFixture() { bin.createDirectory(); }

    /** Puts a program called name on $PATH that records its arguments, one a line, then runs the
        shell commands of answer. */
    void makeProgram (const char* name, const std::string& answer) const
    {
        const auto program = bin.getChildFile (name);
        program.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + arguments.getFullPathName() + "'\n" + answer + "\n", false, false, "\n");
        ::chmod (program.getFullPathName().toRawUTF8(), 0755);
    }

    using Answer = DesktopFileDialog::Answer;

    /** Runs a dialog for options and waits for its answer. */
    static std::optional<Answer> answerTo (const DesktopFileDialog::Options& options)
    {
        std::optional<Answer> answer;
        const auto dialog = DesktopFileDialog::launch (options, [&answer] (const Answer& given) { answer = given; });
        EXPECT_FALSE (answer.has_value()) << "the answer comes through the message loop";
        messagepump::until ([&] { return answer.has_value(); });
        return answer;
    }

    DesktopFileDialog::Options openZip() const { return { "Import Presets", data.root(), "*.zip", false, nullptr }; }
};

TEST_F (DesktopFileDialogFixture, AChosenPathOfUtf8IsTheAnswer)
{
    makeProgram ("zenity", "printf '/home/u/Orgues/Caf\\303\\251.zip\\n'");
    const auto answer = answerTo (openZip());
    ASSERT_TRUE (answer.has_value());
    EXPECT_EQ (answer->outcome, Outcome::chosen);
    EXPECT_EQ (answer->file.getFullPathName(), juce::String (juce::CharPointer_UTF8 ("/home/u/Orgues/Caf\xc3\xa9.zip")));
    EXPECT_EQ (arguments.loadFileAsString(), "--file-selection\n--title=Import Presets\n--file-filter=*.zip\n--filename=" + data.root().getFullPathName() + "/\n");
}

TEST_F (DesktopFileDialogFixture, AChosenPathThatIsNotUtf8IsNoPath)
{
    // A zip named in Latin-1 as an old archive tool left it: "à" is the one byte 0xE0.
    makeProgram ("zenity", "printf '/home/u/Orgue \\340 tirettes, registration de base.zip\\n'");
    const auto answer = answerTo (openZip());
    ASSERT_TRUE (answer.has_value());
    EXPECT_EQ (answer->outcome, Outcome::pathNotUtf8);
    EXPECT_EQ (answer->file, juce::File());
}

TEST_F (DesktopFileDialogFixture, ACancelledOrEmptyAnswerIsNoChoice)
{
    for (const char* reply : { "exit 1", "printf ''", "printf 'relative/path.zip\\n'" })
    {
        makeProgram ("zenity", reply);
        const auto answer = answerTo (openZip());
        ASSERT_TRUE (answer.has_value()) << reply;
        EXPECT_EQ (answer->outcome, Outcome::cancelled) << reply;
    }
}

TEST_F (DesktopFileDialogFixture, KdialogServesAKdeSessionOrADesktopWithoutZenity)
{
    makeProgram ("kdialog", "printf '/home/u/out.zip\\n'");
    const DesktopFileDialog::Options save { "Export Presets", data.root().getChildFile ("User.zip"), "*.zip", true, nullptr };
    auto answer = answerTo (save);
    ASSERT_TRUE (answer.has_value());
    EXPECT_EQ (answer->outcome, Outcome::chosen);
    EXPECT_EQ (arguments.loadFileAsString(), "--getsavefilename\n" + data.root().getFullPathName() + "/User.zip\n*.zip\n--title\nExport Presets\n");

    makeProgram ("zenity", "exit 1");
    EXPECT_EQ (DesktopFileDialog::findDialogProgram(), bin.getChildFile ("zenity"));
    testsupport::ScopedEnvironment session ("KDE_FULL_SESSION", "true");
    EXPECT_EQ (DesktopFileDialog::findDialogProgram(), bin.getChildFile ("kdialog"));
}

TEST_F (DesktopFileDialogFixture, WithoutADialogProgramTheAnswerSaysSo)
{
    const auto answer = answerTo (openZip());
    ASSERT_TRUE (answer.has_value());
    EXPECT_EQ (answer->outcome, Outcome::noDialogProgram);
}

TEST_F (DesktopFileDialogFixture, TheHostsWorkingFolderAndEnvironmentStayAsTheyWere)
{
    makeProgram ("zenity", "printf '%s\\n' \"$PWD\"");
    char before[4096];
    ASSERT_NE (::getcwd (before, sizeof (before)), nullptr);
    const auto answer = answerTo (openZip());
    char after[4096];
    ASSERT_NE (::getcwd (after, sizeof (after)), nullptr);
    EXPECT_STREQ (after, before);
    EXPECT_EQ (std::getenv ("WINDOWID"), nullptr);
    ASSERT_TRUE (answer.has_value());
    EXPECT_EQ (answer->file.getFullPathName(), juce::String (before));
}

TEST_F (DesktopFileDialogFixture, ClosingTheDialogEndsItsProgramWithoutAnAnswer)
{
    const auto pidFile = data.root().getChildFile ("pid");
    makeProgram ("zenity", "printf '%s' $$ > '" + pidFile.getFullPathName().toStdString() + "'\nexec /bin/sleep 600");
    bool answered = false;
    auto dialog = DesktopFileDialog::launch (openZip(), [&answered] (const DesktopFileDialog::Answer&) { answered = true; });
    ASSERT_TRUE (messagepump::until ([&] { return pidFile.loadFileAsString().isNotEmpty(); }));
    const auto pid = static_cast<pid_t> (pidFile.loadFileAsString().getIntValue());
    ASSERT_EQ (::kill (pid, 0), 0) << "the dialog's program runs";

    dialog.reset();
    messagepump::drain();
    EXPECT_FALSE (answered);
    EXPECT_NE (::kill (pid, 0), 0) << "the program has ended and been reaped";
}

TEST_F (DesktopFileDialogFixture, AHostThatTakesTheProgramsExitStatusStillGetsTheAnswer)
{
    struct Host
    {
        const char* habit;
        std::function<std::unique_ptr<HostHabit>()> take;
    };
    const std::vector<Host> hosts {
        { "ignores SIGCHLD", [] { return std::make_unique<ScopedChildSignal> (SIG_IGN, 0); } },
        { "sets SA_NOCLDWAIT", [] { return std::make_unique<ScopedChildSignal> (SIG_DFL, SA_NOCLDWAIT); } },
        { "reaps every child on a thread", [] { return std::make_unique<ChildReaper>(); } },
    };
    for (const auto& host : hosts)
    {
        const auto habit = host.take();
        makeProgram ("zenity", "printf '/home/u/out.zip\\n'");
        const auto chosen = answerTo (openZip());
        ASSERT_TRUE (chosen.has_value()) << host.habit;
        EXPECT_EQ (chosen->outcome, Outcome::chosen) << host.habit;
        EXPECT_EQ (chosen->file.getFullPathName(), juce::String ("/home/u/out.zip")) << host.habit;

        makeProgram ("zenity", "exit 1");
        const auto cancelled = answerTo (openZip());
        ASSERT_TRUE (cancelled.has_value()) << host.habit;
        EXPECT_EQ (cancelled->outcome, Outcome::cancelled) << host.habit;
    }
}

TEST_F (DesktopFileDialogFixture, AHostWithoutStdinAndStdoutStillGetsTheAnswer)
{
    makeProgram ("zenity", "printf '/home/u/out.zip\\n'");
    std::optional<Answer> answer;
    {
        const ScopedClosedStandardStreams closed;
        const auto dialog = DesktopFileDialog::launch (openZip(), [&answer] (const Answer& given) { answer = given; });
        messagepump::until ([&] { return answer.has_value(); });
    }
    ASSERT_TRUE (answer.has_value());
    EXPECT_EQ (answer->outcome, Outcome::chosen);
    EXPECT_EQ (answer->file.getFullPathName(), juce::String ("/home/u/out.zip"));
}

TEST_F (DesktopFileDialogFixture, TheProgramGetsNoneOfTheHostsDescriptorsAndEverySignalAtItsDefault)
{
    const auto report = data.root().getChildFile ("report");
    const auto reportPath = report.getFullPathName().toStdString();
    const ScopedSignalsAndDescriptor host;
    // Only shell built-ins: $PATH holds the stand-in alone. The masks are /proc's, in hexadecimal,
    // bit n - 1 for signal n.
    makeProgram ("zenity",
                 "while read -r key value; do case $key in SigBlk:|SigIgn:) printf '%s\\n' \"$value\";; esac; done < /proc/$$/status > '" + reportPath + "'\n" + "[ -e /proc/$$/fd/" + std::to_string (host.descriptor) + " ] && printf 'host descriptor\\n' >> '" + reportPath + "'\n" + "printf '/home/u/out.zip\\n'");
    const auto answer = answerTo (openZip());
    ASSERT_TRUE (answer.has_value());
    EXPECT_EQ (answer->outcome, Outcome::chosen);

    const auto lines = juce::StringArray::fromLines (report.loadFileAsString().trimEnd());
    ASSERT_EQ (lines.size(), 2) << "the program holds the host's descriptor: " << lines.joinIntoString (" | ");
    EXPECT_EQ (lines[0].getHexValue64(), 0) << "blocked signals";
    // The C library's two internal signals (32, 33) are its own business: posix_spawn leaves them
    // ignored in the child, and no program uses them.
    constexpr juce::int64 standardSignals = (juce::int64 (1) << 31) - 1;
    EXPECT_EQ (lines[1].getHexValue64() & standardSignals, 0) << "ignored signals";
}

TEST_F (DesktopFileDialogFixture, AProgramThatCannotBeStartedIsToldAsWhatFailed)
{
    struct Start
    {
        const char* what;
        const char* program;
        bool noFreeDescriptor;
        const char* problem;
    };
    for (const auto& start : { Start { "a program the system cannot run", "no program at all\n", false, "Could not start zenity: Exec format error" },
                               Start { "no descriptor left for the pipe", "#!/bin/sh\nprintf '/home/u/out.zip\\n'\n", true, "Could not open a pipe for the file dialog: Too many open files" } })
    {
        const auto program = bin.getChildFile ("zenity");
        program.replaceWithText (start.program, false, false, "\n");
        ::chmod (program.getFullPathName().toRawUTF8(), 0755);

        std::optional<Answer> answer;
        std::unique_ptr<DesktopFileDialog> dialog;
        {
            std::optional<ScopedNoFreeDescriptor> limit;
            if (start.noFreeDescriptor)
                limit.emplace();
            dialog = DesktopFileDialog::launch (openZip(), [&answer] (const Answer& given) { answer = given; });
        }
        ASSERT_TRUE (messagepump::until ([&] { return answer.has_value(); })) << start.what;
        EXPECT_EQ (answer->outcome, Outcome::couldNotStart) << start.what;
        EXPECT_EQ (answer->problem, juce::String (start.problem)) << start.what;
        EXPECT_EQ (answer->file, juce::File()) << start.what;
    }
}
} // namespace
