#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <sys/types.h>

namespace torvel
{
/** A file dialog of the desktop's own, run as a program beside the host (zenity, or kdialog in a
    KDE session or where zenity is missing) with an argument list, its answer read as bytes and
    checked as UTF-8 (OutsideText) before it becomes a path.

    Not JUCE's FileChooser: that one makes a path of the dialog's answer, of the process's working
    folder and of $HOME unchecked (a file named in Latin-1 overruns its strings), changes the host
    process's working folder and environment, and without either program falls back to a dialog
    of its own that lists folders through JUCE's unchecked listing. Here nothing of the host's
    process changes: the dialog's program alone gets the parent window (WINDOWID).

    The program is started with posix_spawn, not fork: a fork copies the host's page tables on the
    message thread (a quarter of a second for a host holding 2 GB) and runs code in a copy of a
    many-threaded process. It gets the host's environment and working folder, no descriptor of the
    host's but its output pipe (stdin and stderr on /dev/null), every signal at its default and
    none blocked. A host that ignores SIGCHLD or reaps every child itself may take the program's
    exit status: the answer is then judged by what the program printed alone.

    The answer arrives on the message thread; deleting the object ends the dialog's program and
    drops its answer. Message thread. */
class DesktopFileDialog : private juce::Timer
{
public:
    struct Options
    {
        juce::String title;
        /** The folder to start in, or a file whose folder to start in and whose name to offer. */
        juce::File initialFileOrFolder;
        /** Wildcards separated by spaces or ";" ("*.zip"); empty for every file. */
        juce::String filePatterns;
        /** Save mode (a name box) rather than opening one file. */
        bool saving = false;
        /** The window the dialog belongs to; may be null. */
        juce::Component* parent = nullptr;
    };

    enum class Outcome
    {
        chosen,
        cancelled,
        /** A file was chosen whose path is not UTF-8: no path can name it. */
        pathNotUtf8,
        /** The desktop has neither dialog program. */
        noDialogProgram,
        /** The desktop has a dialog program but it could not be started (no pipe, no process, a
            program the system cannot run): Answer::problem says what failed. */
        couldNotStart
    };

    struct Answer
    {
        Outcome outcome = Outcome::cancelled;
        /** The chosen file for Outcome::chosen, else empty. */
        juce::File file;
        /** For Outcome::couldNotStart, what failed in words for the user ("Could not start zenity:
            Exec format error"); else empty. */
        juce::String problem;
    };

    using Completion = std::function<void (const Answer& answer)>;

    /** Puts the dialog up and returns at once; completion runs later on the message thread, at
        once (through the message loop) when the dialog cannot be started. */
    static std::unique_ptr<DesktopFileDialog> launch (const Options& options, Completion completion);

    ~DesktopFileDialog() override;

    /** The program's arguments for options: the dialog program (its file), then its options. */
    static juce::StringArray argumentsFor (const juce::File& program, const Options& options);

    /** The dialog program the desktop offers, as DesktopFileDialog picks it; a nonexistent file
        when there is none. */
    static juce::File findDialogProgram();

private:
    explicit DesktopFileDialog (Completion completionToCall);

    void timerCallback() override;
    /** Reads what the program wrote so far; false once its output has ended. */
    bool readOutput();
    /** The answer of a program that has ended: with its exit status, or with nothing when the
        status went elsewhere (the host reaped it). */
    Answer answerOfEndedProgram (std::optional<int> waitStatus) const;
    void finish (Answer answer);

    pid_t child = -1;
    int outputDescriptor = -1;
    std::string output;
    /** Set when the program could not be started: the answer the first look gives. */
    std::optional<Answer> failedStart;
    Completion completion;

    JUCE_DECLARE_NON_COPYABLE (DesktopFileDialog)
};
} // namespace torvel
