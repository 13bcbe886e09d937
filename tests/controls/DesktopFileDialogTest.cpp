// The desktop's file dialog run as a program of its own: a stand-in "zenity" on $PATH answers as
// the real one does (a path on its output, status 0; status 1 when cancelled). A path that is not
// UTF-8 never becomes a path, the arguments say what the dialog is for, and nothing of this
// process (its working folder, its environment) changes.
#include "controls/DesktopFileDialog.h"

#include "MessagePump.h"
#include "core/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using torvel::DesktopFileDialog;
using Outcome = DesktopFileDialog::Outcome;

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

    struct Answer
    {
        Outcome outcome;
        juce::File file;
    };

    /** Runs a dialog for options and waits for its answer. */
    static std::optional<Answer> answerTo (const DesktopFileDialog::Options& options)
    {
        std::optional<Answer> answer;
        const auto dialog = DesktopFileDialog::launch (options, [&answer] (Outcome outcome, const juce::File& file) { answer = Answer { outcome, file }; });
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
    auto dialog = DesktopFileDialog::launch (openZip(), [&answered] (Outcome, const juce::File&) { answered = true; });
    ASSERT_TRUE (messagepump::until ([&] { return pidFile.loadFileAsString().isNotEmpty(); }));
    const auto pid = static_cast<pid_t> (pidFile.loadFileAsString().getIntValue());
    ASSERT_EQ (::kill (pid, 0), 0) << "the dialog's program runs";

    dialog.reset();
    messagepump::drain();
    EXPECT_FALSE (answered);
    EXPECT_NE (::kill (pid, 0), 0) << "the program has ended and been reaped";
}
} // namespace
