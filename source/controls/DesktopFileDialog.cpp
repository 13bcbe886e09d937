#include "DesktopFileDialog.h"

#include "../core/DiskPaths.h"
#include "../core/OutsideEnvironment.h"
#include "../core/OutsideText.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace torvel
{
namespace
{
constexpr int pollIntervalMs = 100;
// A path is at most 4 KiB; anything much longer is no answer.
constexpr std::size_t maxAnswerBytes = 64 * 1024;
// The status a shell, or a dialog program's wrapper script, exits with when the program it runs is
// not there.
constexpr int couldNotRunStatus = 127;
// The lowest descriptor above stdin, stdout and stderr.
constexpr int firstFreeDescriptor = STDERR_FILENO + 1;

/** The executable file name in one of $PATH's folders, or a nonexistent file. */
juce::File programOnPath (const char* name)
{
    const auto path = OutsideEnvironment::variable ("PATH").value_or ("/usr/local/bin:/usr/bin:/bin");
    for (const auto& folder : juce::StringArray::fromTokens (path, ":", {}))
    {
        if (! DiskPaths::isAbsolute (folder))
            continue;
        const auto file = juce::File (folder).getChildFile (name);
        if (file.existsAsFile() && ::access (file.getFullPathName().toRawUTF8(), X_OK) == 0)
            return file;
    }
    return {};
}

/** NUL-terminated copies of strings, and the array of pointers to them that exec takes. */
struct CStringList
{
    void add (std::string text) { storage.push_back (std::move (text)); }

    std::vector<char*> pointers()
    {
        std::vector<char*> list;
        for (auto& text : storage)
            list.push_back (text.data());
        list.push_back (nullptr);
        return list;
    }

    std::vector<std::string> storage;
};

/** This process's environment with WINDOWID naming the parent window (none when it is 0). */
CStringList environmentWithWindow (juce::uint64 windowId)
{
    CStringList list;
    constexpr const char* windowKey = "WINDOWID=";
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        if (std::strncmp (*entry, windowKey, std::strlen (windowKey)) != 0)
            list.add (*entry);
    if (windowId != 0)
        list.add (windowKey + std::to_string (windowId));
    return list;
}

juce::uint64 windowOf (juce::Component* component)
{
    auto* peer = component != nullptr ? component->getPeer() : nullptr;
    return peer != nullptr ? static_cast<juce::uint64> (reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle())) : 0;
}

/** The system's words for an error number. Not strerror's: those follow the host's locale, in the
    locale's encoding. */
juce::String errorText (int error)
{
    if (const auto text = OutsideText::fromUtf8 (::strerrordesc_np (error)); text.has_value())
        return *text;
    return "error " + juce::String (error);
}

/** Opens a close-on-exec pipe whose both ends lie above stderr; 0, or the error number. A host
    that has closed stdin and stdout gets 0 and 1 from pipe(): the child's stdout would then be
    made from the pipe's own number, which keeps its close-on-exec, and the answer would be lost;
    and the host's next redirection of its standard streams would replace the read end. */
int openPipeAboveStandardStreams (int (&ends)[2])
{
    if (::pipe2 (ends, O_CLOEXEC) != 0)
        return errno;
    for (auto& end : ends)
    {
        if (end >= firstFreeDescriptor)
            continue;
        const int moved = ::fcntl (end, F_DUPFD_CLOEXEC, firstFreeDescriptor);
        const int error = errno;
        ::close (end);
        end = moved;
        if (moved < 0)
        {
            for (const auto other : ends)
                if (other >= 0)
                    ::close (other);
            return error;
        }
    }
    return 0;
}

/** Starts the program argv[0] (a full path) with its stdout on outputEnd, stdin and stderr on
    /dev/null, none of this process's other descriptors, every signal at its default and none
    blocked (a host may ignore or block some, and exec would hand that on); 0, or the error
    number, which includes the program's own failure to run (exec's). */
int spawnProgram (int outputEnd, char* const* argv, char* const* envp, pid_t& child)
{
    posix_spawn_file_actions_t actions;
    if (const int error = ::posix_spawn_file_actions_init (&actions); error != 0)
        return error;
    posix_spawnattr_t attributes;
    if (const int error = ::posix_spawnattr_init (&attributes); error != 0)
    {
        ::posix_spawn_file_actions_destroy (&actions);
        return error;
    }

    sigset_t noSignals;
    sigset_t everySignal;
    ::sigemptyset (&noSignals);
    ::sigfillset (&everySignal);
    constexpr auto flags = static_cast<short> (POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // outputEnd lies above stderr (openPipeAboveStandardStreams), so the copy made on stdout is a
    // new descriptor without close-on-exec, and closing everything above stderr leaves it.
    int error = ::posix_spawn_file_actions_adddup2 (&actions, outputEnd, STDOUT_FILENO);
    if (error == 0)
        error = ::posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDWR, 0);
    if (error == 0)
        error = ::posix_spawn_file_actions_adddup2 (&actions, STDIN_FILENO, STDERR_FILENO);
    // The host's own descriptors (devices, sockets) stay the host's, close-on-exec or not.
    if (error == 0)
        error = ::posix_spawn_file_actions_addclosefrom_np (&actions, firstFreeDescriptor);
    if (error == 0)
        error = ::posix_spawnattr_setsigmask (&attributes, &noSignals);
    if (error == 0)
        error = ::posix_spawnattr_setsigdefault (&attributes, &everySignal);
    if (error == 0)
        error = ::posix_spawnattr_setflags (&attributes, flags);
    if (error == 0)
        error = ::posix_spawn (&child, argv[0], &actions, &attributes, argv, envp);

    ::posix_spawnattr_destroy (&attributes);
    ::posix_spawn_file_actions_destroy (&actions);
    return error;
}
} // namespace

juce::File DesktopFileDialog::findDialogProgram()
{
    const auto zenity = programOnPath ("zenity");
    const auto kdialog = programOnPath ("kdialog");
    const bool isKdeSession = OutsideEnvironment::variable ("KDE_FULL_SESSION").value_or (juce::String()).equalsIgnoreCase ("true");
    if (kdialog.existsAsFile() && (isKdeSession || ! zenity.existsAsFile()))
        return kdialog;
    return zenity;
}

juce::StringArray DesktopFileDialog::argumentsFor (const juce::File& program, const Options& options)
{
    const auto patterns = juce::StringArray::fromTokens (options.filePatterns, " ;", {}).joinIntoString (" ");
    const bool everyFile = patterns.isEmpty() || patterns == "*" || patterns == "*.*";
    const auto& initial = options.initialFileOrFolder;
    auto start = initial == juce::File() ? OutsideEnvironment::homeFolder().getFullPathName() + "/" : initial.getFullPathName();
    if (initial.isDirectory())
        start += "/";

    juce::StringArray arguments { program.getFullPathName() };
    if (program.getFileName() == "kdialog")
    {
        arguments.addArray ({ options.saving ? "--getsavefilename" : "--getopenfilename", start });
        if (! everyFile)
            arguments.add (patterns);
        arguments.addArray ({ "--title", options.title });
        return arguments;
    }

    arguments.addArray ({ "--file-selection", "--title=" + options.title });
    if (options.saving)
        arguments.add ("--save");
    if (! everyFile)
        arguments.add ("--file-filter=" + patterns);
    arguments.add ("--filename=" + start);
    return arguments;
}

std::unique_ptr<DesktopFileDialog> DesktopFileDialog::launch (const Options& options, Completion completion)
{
    std::unique_ptr<DesktopFileDialog> dialog (new DesktopFileDialog (std::move (completion)));
    // The first look comes through the message loop, so that the completion never runs inside
    // launch, even when no dialog could be started.
    const auto lookFirstAfter = [&dialog] (Answer failure) {
        dialog->failedStart = std::move (failure);
        dialog->startTimer (1);
        return std::move (dialog);
    };

    const auto program = findDialogProgram();
    if (! program.existsAsFile())
        return lookFirstAfter ({ Outcome::noDialogProgram, {}, {} });

    int pipeEnds[2] = { -1, -1 };
    if (const int error = openPipeAboveStandardStreams (pipeEnds); error != 0)
        return lookFirstAfter ({ Outcome::couldNotStart, {}, "Could not open a pipe for the file dialog: " + errorText (error) });

    CStringList arguments;
    for (const auto& argument : argumentsFor (program, options))
        arguments.add (argument.toStdString());
    auto environment = environmentWithWindow (windowOf (options.parent));
    const auto argv = arguments.pointers();
    const auto envp = environment.pointers();

    pid_t child = -1;
    const int error = spawnProgram (pipeEnds[1], argv.data(), envp.data(), child);
    ::close (pipeEnds[1]);
    if (error != 0)
    {
        ::close (pipeEnds[0]);
        return lookFirstAfter ({ Outcome::couldNotStart, {}, "Could not start " + program.getFileName() + ": " + errorText (error) });
    }

    ::fcntl (pipeEnds[0], F_SETFL, O_NONBLOCK);
    dialog->child = child;
    dialog->outputDescriptor = pipeEnds[0];
    dialog->startTimer (pollIntervalMs);
    return dialog;
}

DesktopFileDialog::DesktopFileDialog (Completion completionToCall)
    : completion (std::move (completionToCall))
{
}

DesktopFileDialog::~DesktopFileDialog()
{
    stopTimer();
    // Only a program not yet reaped is still this process's child: a pid that the host reaped
    // may name another process by now.
    if (child > 0 && ::waitpid (child, nullptr, WNOHANG) == 0)
    {
        ::kill (child, SIGKILL);
        while (::waitpid (child, nullptr, 0) < 0 && errno == EINTR)
        {
        }
    }
    if (outputDescriptor >= 0)
        ::close (outputDescriptor);
}

bool DesktopFileDialog::readOutput()
{
    char buffer[4096];
    for (;;)
    {
        const auto numRead = ::read (outputDescriptor, buffer, sizeof (buffer));
        if (numRead > 0)
        {
            if (output.size() <= maxAnswerBytes)
                output.append (buffer, static_cast<std::size_t> (numRead));
            continue;
        }
        if (numRead < 0 && errno == EINTR)
            continue;
        return numRead < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

void DesktopFileDialog::timerCallback()
{
    if (failedStart.has_value())
    {
        finish (*failedStart);
        return;
    }

    readOutput();
    int status = 0;
    const auto ended = ::waitpid (child, &status, WNOHANG);
    if (ended == 0 || (ended < 0 && errno == EINTR))
        return;

    // The program has ended: what it wrote is all in the pipe by now. No child to wait for
    // (ECHILD) means the same, with the status gone: the host ignores SIGCHLD (the kernel reaps
    // its children) or reaps every child itself.
    child = -1;
    readOutput();
    finish (answerOfEndedProgram (ended > 0 ? std::optional<int> (status) : std::nullopt));
}

DesktopFileDialog::Answer DesktopFileDialog::answerOfEndedProgram (std::optional<int> waitStatus) const
{
    const bool hasExitCode = waitStatus.has_value() && WIFEXITED (*waitStatus);
    if (hasExitCode && WEXITSTATUS (*waitStatus) == couldNotRunStatus)
        return { Outcome::noDialogProgram, {}, {} };

    // zenity and kdialog print the chosen path and a new line, then exit with 0; cancelled, or
    // failing, they print nothing to stdout and exit with 1. Without the status the printed line
    // alone tells: nothing is a cancel, and only a whole line (its new line printed) is a choice,
    // as a program killed while printing leaves a cut one.
    const bool answered = waitStatus.has_value() ? hasExitCode && WEXITSTATUS (*waitStatus) == 0 : ! output.empty() && output.back() == '\n';
    auto answer = output;
    while (! answer.empty() && (answer.back() == '\n' || answer.back() == '\r'))
        answer.pop_back();
    if (! answered || answer.empty() || answer.size() > maxAnswerBytes)
        return { Outcome::cancelled, {}, {} };

    const auto path = OutsideText::fromUtf8 (answer.data(), answer.size());
    if (! path.has_value())
        return { Outcome::pathNotUtf8, {}, {} };
    if (! DiskPaths::isAbsolute (*path))
        return { Outcome::cancelled, {}, {} };
    return { Outcome::chosen, juce::File (*path), {} };
}

void DesktopFileDialog::finish (Answer answer)
{
    stopTimer();
    // The completion may delete this object: nothing of it is touched after the call, and the
    // answer is a copy of its own.
    auto toCall = std::move (completion);
    completion = nullptr;
    if (toCall)
        toCall (answer);
}
} // namespace torvel
