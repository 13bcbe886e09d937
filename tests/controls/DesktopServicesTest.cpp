/*
 * Runs startProgram against real processes and isWebAddress against a table of addresses.
 * startProgram's outcome is judged by what it leaves behind: touch creates a file in a scratch
 * data folder, which the test then inspects. Commands that cannot start anything pass simply by
 * letting the call return.
 */
#include "controls/DesktopServices.h"

#include "core/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
TEST (DesktopServices, StartsProgramsWithTheirArgumentsAsTheyAreWithoutAShell)
{
    testsupport::ScopedDataFolder data;
    // A shell would split this name, run the part after ";" and expand "$HOME".
    const auto target = data.root().getChildFile ("a b;touch c $HOME");

    torvel::DesktopServices::startProgram ({ "touch", target.getFullPathName() });

    // The program runs on its own, so the file may appear late: poll for up to 2000 x 5 ms, about
    // 10 s, and stop as soon as it exists.
    for (int wait = 0; wait < 2000 && ! target.existsAsFile(); ++wait)
        juce::Thread::sleep (5);
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_FALSE (data.root().getChildFile ("c").exists());
    // A path split at its space would have left an entry named "a" here; one entry means the whole
    // name arrived as one argument.
    EXPECT_EQ (data.root().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST (DesktopServices, AProgramThatDoesNotExistIsNoFailureOfOurs)
{
    torvel::DesktopServices::startProgram ({ "cantiflora-no-such-program", "x" });
    // An empty list has no program name at all and must return just as quietly.
    torvel::DesktopServices::startProgram ({});
    SUCCEED();
}
} // namespace

namespace
{
TEST (DesktopServices, OnlyHttpAndHttpsAddressesCountAsWebPages)
{
    const std::pair<const char*, bool> cases[] = {
        { "https://quillmoore.example/account/?source=pni", true },
        { "http://127.0.0.1:8080/news/", true },
        { "HTTPS://QUILLMOORE.EXAMPLE", true },
        { "", false },
        { "#", false },
        { "quillmoore.example", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "ftp://quillmoore.example/", false },
        { "https://", false },
        { "https:quillmoore.example", false },
        { "-https://quillmoore.example", false },
        { "https://quillmoore.example/a b", false },
        { "https://quillmoore.example/\nsecond line", false },
    };
    for (const auto& [address, isWeb] : cases)
        EXPECT_EQ (torvel::DesktopServices::isWebAddress (address), isWeb) << address;
}
} // namespace
