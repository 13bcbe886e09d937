// The environment as the product reads it: a variable that is not UTF-8 counts as unset, a folder
// that is not absolute as none, and each folder falls back as the desktop's conventions say.
#include "core/OutsideEnvironment.h"
#include "core/ProductInfo.h"
#include "core/TestSupport.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace
{
using testsupport::ScopedEnvironment;
using torvel::OutsideEnvironment;

// The members initialise in declaration order: home is taken from data's root and homePath from
// home, so data has to stay first. homePath is kept as a member because the tests pass its
// toRawUTF8() pointer to setenv-style helpers, and that pointer is valid only while the string
// lives.
struct EnvironmentFolders : testing::Test
{
    testsupport::ScopedDataFolder data;
    juce::File home = data.root().getChildFile ("home");
    juce::String homePath = home.getFullPathName();

    /** The account's home folder from the password database. */
    static juce::File accountHome() { return juce::File (juce::String (::getpwuid (::getuid())->pw_dir)); }
};

TEST (OutsideEnvironmentVariable, IsUnsetWhenItIsNotUtf8)
{
    ScopedEnvironment utf8 ("CANTIFLORA_TEST_VARIABLE", "Caf\xc3\xa9");
    // The bytes c3 a9 are the UTF-8 form of one character, so the expected text has four
    // characters. The expected string goes through CharPointer_UTF8 because a juce::String built
    // from a bare char pointer is meant for ASCII.
    EXPECT_EQ (OutsideEnvironment::variable ("CANTIFLORA_TEST_VARIABLE"), juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9")));
    {
        // The byte e0 announces a three-byte sequence, but an A follows instead of a continuation
        // byte. The literal is split after the escape because A is also a hex digit: written in
        // one piece, the escape would swallow the whole run of letters.
        ScopedEnvironment latin1 ("CANTIFLORA_TEST_VARIABLE", "\xe0"
                                                              "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
        EXPECT_FALSE (OutsideEnvironment::variable ("CANTIFLORA_TEST_VARIABLE").has_value());
    }
    ScopedEnvironment unset ("CANTIFLORA_TEST_VARIABLE", nullptr);
    EXPECT_FALSE (OutsideEnvironment::variable ("CANTIFLORA_TEST_VARIABLE").has_value());
}

TEST_F (EnvironmentFolders, HomeIsHomeWhenItIsAnAbsolutePathOfUtf8ElseTheAccountsHome)
{
    {
        ScopedEnvironment variable ("HOME", homePath.toRawUTF8());
        EXPECT_EQ (OutsideEnvironment::homeFolder(), home);
    }
    // The values fail in different ways: two are not absolute (the tilde is not expanded), one is
    // absolute but holds a Latin-1 byte, and one is empty. The third shows that a leading slash
    // alone is not enough.
    for (const char* value : { "relative/home", "~", "/tmp/h\xe9"
                                                     "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
                               "" })
    {
        ScopedEnvironment variable ("HOME", value);
        EXPECT_EQ (OutsideEnvironment::homeFolder(), accountHome()) << value;
    }
}

TEST_F (EnvironmentFolders, DataHomeFollowsXdgThenHome)
{
    // HOME stays set for the whole test, so the fallback has a known place, .local/share below the
    // test's own home, instead of one in the account that runs the tests.
    ScopedEnvironment homeVariable ("HOME", homePath.toRawUTF8());
    {
        ScopedEnvironment xdg ("XDG_DATA_HOME", "/srv/data");
        EXPECT_EQ (OutsideEnvironment::dataHome(), juce::File ("/srv/data"));
    }
    // The first value is absolute and fails only for its encoding, the second is relative, and the
    // third is nothing but blanks. A blank value therefore counts as no folder rather than as a
    // folder with a blank name.
    for (const char* value : { "/srv/d\xe0"
                               "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
                               "relative",
                               "  " })
    {
        ScopedEnvironment xdg ("XDG_DATA_HOME", value);
        EXPECT_EQ (OutsideEnvironment::dataHome(), home.getChildFile (".local/share")) << value;
    }
}

TEST_F (EnvironmentFolders, TheProductsDataFolderTakesNoVariableThatIsNotUtf8)
{
    ScopedEnvironment homeVariable ("HOME", homePath.toRawUTF8());
    // The path is absolute, so only its two Latin-1 bytes can rule it out. No split is needed in
    // this literal, since neither g nor a space is a hex digit.
    ScopedEnvironment xdg ("XDG_DATA_HOME", "/tmp/R\xe9glages \xe0 l'ancienne");
    EXPECT_EQ (ProductInfo().getDataFolder(), home.getChildFile (".local/share/Quillmoore"));
}

TEST_F (EnvironmentFolders, TheTemporaryFolderIsTmpUnlessTmpdirNamesAnother)
{
    {
        ScopedEnvironment variable ("TMPDIR", "/var/tmp");
        EXPECT_EQ (OutsideEnvironment::temporaryFolder(), juce::File ("/var/tmp"));
    }
    // Absolute again, so the fall back to /tmp comes from the e0 byte that no continuation byte
    // follows.
    ScopedEnvironment variable ("TMPDIR", "/var/t\xe0"
                                          "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    EXPECT_EQ (OutsideEnvironment::temporaryFolder(), juce::File ("/tmp"));
}

TEST_F (EnvironmentFolders, DocumentsComeFromTheDesktopsUserDirsFileWhenItIsUtf8)
{
    ScopedEnvironment homeVariable ("HOME", homePath.toRawUTF8());
    // With this variable left over from the session, the lookup could go to another configuration
    // folder than the .config below HOME, where this test writes its file.
    ScopedEnvironment configHome ("XDG_CONFIG_HOME", nullptr);
    const auto config = home.getChildFile (".config/user-dirs.dirs");
    ASSERT_TRUE (config.getParentDirectory().createDirectory());
    // Papiers exists from the start but is not chosen until the file names it, so the later change
    // of answer comes from the file and not from the folder.
    ASSERT_TRUE (home.getChildFile ("Papiers").createDirectory());
    EXPECT_EQ (OutsideEnvironment::documentsFolder(), home) << "no file, no Documents: the home folder";

    ASSERT_TRUE (home.getChildFile ("Documents").createDirectory());
    EXPECT_EQ (OutsideEnvironment::documentsFolder(), home.getChildFile ("Documents"));

    // Documents still exists at this point, so the file's entry wins over it. The entry also shows
    // that $HOME is replaced by the home folder and that the comment and the desktop line are
    // passed over.
    ASSERT_TRUE (config.replaceWithText ("# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papiers\"\n"));
    EXPECT_EQ (OutsideEnvironment::documentsFolder(), home.getChildFile ("Papiers"));

    // The same file with a line in Latin-1: not read at all.
    const std::string latin1 = "XDG_MUSIC_DIR=\"$HOME/Musique \xe0 \xe9"
                               "couter\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papiers\"\n";
    // The documents line in these bytes is plain ASCII and would give Papiers if lines were judged
    // one by one. The answer Documents shows that one bad line rules out the whole file. The bytes
    // are written raw, since going through a juce::String would not keep them as they are.
    ASSERT_TRUE (config.replaceWithData (latin1.data(), latin1.size()));
    EXPECT_EQ (OutsideEnvironment::documentsFolder(), home.getChildFile ("Documents"));
}

TEST (OutsideEnvironmentProgram, ThisProgramsPathIsText)
{
    EXPECT_TRUE (OutsideEnvironment::isProgramPathText());
}
} // namespace
