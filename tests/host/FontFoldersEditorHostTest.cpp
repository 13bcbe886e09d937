// Font folders and the variables that name them, holding names that are not UTF-8: a font file
// named in Latin-1 (a long name with one 0xE0 byte) in the data home's "fonts" folder or in
// ~/.fonts, and HOME, XDG_DATA_HOME or JUCE_FONT_PATH holding such a byte followed by a long tail.
// Through both deliverables on a virtual X display, the editor opens and draws all the same, and no
// font folder is even opened (the kernel's inotify reports every opening of a watched folder): the
// organ draws with its embedded typefaces only. The AddressSanitizer run shows that nothing reads or
// writes past a name.
#include "ScopedDataHome.h"
#include "SettledEditorHostFixture.h"
#include "support/InotifyEvents.h"
#include "support/ScopedEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

namespace hosttest
{
namespace
{
/** Counts the openings of folders (opendir, as a listing begins), as the kernel reports them. */
class FolderOpenings
{
public:
    FolderOpenings()
        : descriptor (inotify_init1 (IN_NONBLOCK | IN_CLOEXEC))
    {
    }

    ~FolderOpenings()
    {
        if (descriptor >= 0)
            close (descriptor);
    }

    FolderOpenings (const FolderOpenings&) = delete;
    FolderOpenings& operator= (const FolderOpenings&) = delete;

    bool watch (const std::filesystem::path& folder) { return descriptor >= 0 && inotify_add_watch (descriptor, folder.c_str(), IN_OPEN | IN_ONLYDIR) >= 0; }

    /** Openings of a watched folder since the watches began or the last call. */
    int take()
    {
        // The folder itself (no name): a file opened inside it is no listing.
        return testsupport::countInotifyEvents (descriptor, [] (const inotify_event& event) { return event.len == 0 && (event.mask & IN_OPEN) != 0; });
    }

private:
    int descriptor;
};

class FontFoldersEditorHostTest : public SettledEditorHostTest
{
protected:
    /** A long name with one Latin-1 byte ("à" as 0xE0), as a font downloaded from an old site or
        unpacked by an old archive tool may be named. */
    static std::string latin1Name (const std::string& start)
    {
        std::string name = start + " \xe0 main lev\xe9"
                                   "e";
        while (name.size() < 200)
            name += " manuscrite";
        return name;
    }

    /** A file named so in folder: not a font (no listing should ever come to read it). */
    static void putFontFile (const std::filesystem::path& folder)
    {
        std::filesystem::create_directories (folder);
        std::ofstream (folder / (latin1Name ("Police") + ".ttf")) << "not a font";
    }

    /** Makes a new organ in the environment the test has set up, with both font folders of its
        home and data home (each created here) watched beside the given ones, opens its editor and
        waits until it has drawn itself; then expects that no watched folder was opened. */
    void opensAndDrawsWithoutOpeningAFontFolder (std::vector<std::filesystem::path> foldersToWatch)
    {
        foldersToWatch.push_back (dataHome.path() / "fonts");
        foldersToWatch.push_back (home / ".fonts");
        FolderOpenings openings;
        for (const auto& folder : foldersToWatch)
        {
            std::filesystem::create_directories (folder);
            ASSERT_TRUE (openings.watch (folder)) << folder;
        }

        freshInstance();
        ASSERT_NE (instance, nullptr);
        openEditor();
        ASSERT_TRUE (isPainted (settledPicture()));

        EXPECT_EQ (openings.take(), 0) << "a font folder was listed";
    }

    ScopedDataHome dataHome { "font-folders" };
    const std::filesystem::path home = dataHome.path() / "home";
    const testsupport::ScopedEnvironment homeVariable { "HOME", home.c_str() };
};
} // namespace

TEST_P (FontFoldersEditorHostTest, ALatin1FontFileNameInTheDataHomesFontsFolder)
{
    putFontFile (dataHome.path() / "fonts");
    opensAndDrawsWithoutOpeningAFontFolder ({});
}

TEST_P (FontFoldersEditorHostTest, ALatin1FontFileNameInTheHomesDotFontsFolder)
{
    putFontFile (home / ".fonts");
    opensAndDrawsWithoutOpeningAFontFolder ({});
}

TEST_P (FontFoldersEditorHostTest, HomeHoldingAByteThatIsNotUtf8)
{
    // The organ reads such a HOME as unset: its own files stay in the data home.
    const auto badHome = dataHome.path() / latin1Name ("maison");
    putFontFile (badHome / ".fonts");
    const testsupport::ScopedEnvironment variable ("HOME", badHome.c_str());
    opensAndDrawsWithoutOpeningAFontFolder ({ badHome / ".fonts" });
}

TEST_P (FontFoldersEditorHostTest, XdgDataHomeHoldingAByteThatIsNotUtf8)
{
    // The organ reads such a data home as unset and keeps its files under HOME's .local/share.
    const auto badDataHome = dataHome.path() / latin1Name ("donn\xe9"
                                                           "es");
    putFontFile (badDataHome / "fonts");
    const testsupport::ScopedEnvironment variable ("XDG_DATA_HOME", badDataHome.c_str());
    opensAndDrawsWithoutOpeningAFontFolder ({ badDataHome / "fonts" });
}

TEST_P (FontFoldersEditorHostTest, JuceFontPathHoldingAByteThatIsNotUtf8)
{
    const auto badFontFolder = dataHome.path() / latin1Name ("polices");
    putFontFile (badFontFolder);
    const testsupport::ScopedEnvironment variable ("JUCE_FONT_PATH", badFontFolder.c_str());
    opensAndDrawsWithoutOpeningAFontFolder ({ badFontFolder });
}

INSTANTIATE_TEST_SUITE_P (Formats, FontFoldersEditorHostTest, testing::ValuesIn (editorFormats()), formatLabel);
} // namespace hosttest
