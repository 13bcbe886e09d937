#include "DesktopFileDialog.h"

#include "../core/DiskPaths.h"
#include "../core/OutsideEnvironment.h"
#include "../core/OutsideText.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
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
// The shell's status for a program that could not be run.
constexpr int couldNotRunStatus = 127;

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
    const auto program = findDialogProgram();
    int pipeEnds[2] = { -1, -1 };
    if (! program.existsAsFile() || ::pipe2 (pipeEnds, O_CLOEXEC) != 0)
        return std::unique_ptr<DesktopFileDialog> (new DesktopFileDialog (-1, -1, std::move (completion)));

    // Everything the child needs is made before fork: after it, it only redirects and execs.
    CStringList arguments;
    for (const auto& argument : argumentsFor (program, options))
        arguments.add (argument.toStdString());
    auto environment = environmentWithWindow (windowOf (options.parent));
    const auto argv = arguments.pointers();
    const auto envp = environment.pointers();

    const pid_t child = ::fork();
    if (child == 0)
    {
        ::dup2 (pipeEnds[1], STDOUT_FILENO);
        if (const int nothing = ::open ("/dev/null", O_RDWR); nothing >= 0)
        {
            ::dup2 (nothing, STDIN_FILENO);
            ::dup2 (nothing, STDERR_FILENO);
        }
        // The host's own descriptors (devices, sockets) stay the host's.
        ::close_range (STDERR_FILENO + 1, ~0u, 0);
        ::execve (argv[0], argv.data(), envp.data());
        ::_exit (couldNotRunStatus);
    }

    ::close (pipeEnds[1]);
    if (child < 0)
    {
        ::close (pipeEnds[0]);
        return std::unique_ptr<DesktopFileDialog> (new DesktopFileDialog (-1, -1, std::move (completion)));
    }
    ::fcntl (pipeEnds[0], F_SETFL, O_NONBLOCK);
    return std::unique_ptr<DesktopFileDialog> (new DesktopFileDialog (child, pipeEnds[0], std::move (completion)));
}

DesktopFileDialog::DesktopFileDialog (pid_t childToWatch, int outputToRead, Completion completionToCall)
    : child (childToWatch)
    , outputDescriptor (outputToRead)
    , completion (std::move (completionToCall))
{
    // The first look comes through the message loop, so that the completion never runs inside
    // launch, even when no dialog could be started.
    startTimer (child < 0 ? 1 : pollIntervalMs);
}

DesktopFileDialog::~DesktopFileDialog()
{
    stopTimer();
    if (child > 0)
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
    if (child < 0)
    {
        finish (Outcome::noDialogProgram, {});
        return;
    }

    readOutput();
    int status = 0;
    const auto ended = ::waitpid (child, &status, WNOHANG);
    if (ended == 0 || (ended < 0 && errno == EINTR))
        return;

    // The program has ended: what it wrote is all in the pipe by now.
    child = -1;
    readOutput();
    const bool exitedWell = ended > 0 && WIFEXITED (status) && WEXITSTATUS (status) == 0;
    if (ended > 0 && WIFEXITED (status) && WEXITSTATUS (status) == couldNotRunStatus)
    {
        finish (Outcome::noDialogProgram, {});
        return;
    }

    auto answer = output;
    while (! answer.empty() && (answer.back() == '\n' || answer.back() == '\r'))
        answer.pop_back();
    if (! exitedWell || answer.empty() || answer.size() > maxAnswerBytes)
    {
        finish (Outcome::cancelled, {});
        return;
    }

    const auto path = OutsideText::fromUtf8 (answer.data(), answer.size());
    if (! path.has_value())
        finish (Outcome::pathNotUtf8, {});
    else if (! DiskPaths::isAbsolute (*path))
        finish (Outcome::cancelled, {});
    else
        finish (Outcome::chosen, juce::File (*path));
}

void DesktopFileDialog::finish (Outcome outcome, const juce::File& file)
{
    stopTimer();
    // The completion may delete this object: nothing of it is touched after the call.
    auto toCall = std::move (completion);
    completion = nullptr;
    if (toCall)
        toCall (outcome, file);
}
} // namespace torvel
