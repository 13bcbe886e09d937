/*
 * Runs exports of preset banks through a PresetBrowser over a temporary library and looks at the
 * zip archives that result. An export starts with the browser writing a temporary archive and
 * offering it in a save dialog, which chooser records instead of showing. The test then answers
 * that dialog and, when the chosen name is taken, the question recorded in desktop.boxes. The
 * archive goes to its final place once these answers are in, so the tests check the temporary
 * folder, the exports folder and the status text between the steps.
 */
#include "ArchiveTestSupport.h"

#include <unistd.h>

namespace
{
// The base class is built first, so data exists when exports and browser are initialised from it.
// browser is declared last and so is destroyed while chooser still exists.
struct ArchiveExportFixture : presetstest::PresetLibraryFixture
{
    presetstest::ChooserRecorder chooser;
    juce::File exports = data.root().getChildFile ("exports");
    std::unique_ptr<torvel::PresetBrowser> browser = makeBrowser();

    // The presets are written after browser was made, so a test scans before it relies on them.
    // Two banks hold Pads/Pad.qmp, which makes an export of favourites meet one entry name twice,
    // and Loose.qmp lies in the root outside any bank folder.
    ArchiveExportFixture()
    {
        writePreset ("Loose.qmp");
        writePreset ("Factory/(Init).qmp");
        writePreset ("User/Warm.qmp");
        writePreset ("User/Pads/Pad.qmp");
        writePreset ("User/Pads/Sub/Deep.qmp");
        writePreset ("Jazz/Pads/Pad.qmp");
        writePreset ("Jazz/Swing.qmp");
        exports.createDirectory();
    }

    juce::File temporaryFolder() const { return data.dataFolder().getChildFile ("Temp"); }

    /** Starts an export of bank and returns the temporary archive the dialog offers. */
    juce::File startExport (const juce::String& bank)
    {
        // The scan comes first so that the bank and its presets are known when the export is asked
        // for.
        scan (*browser);
        browser->setSelectedBank (bank);
        browser->choosePresetArchiveToExport();
        // ASSERT macros cannot be used in a function that returns a value, so a wrong number of
        // dialogs gives back an empty File. A caller then fails on its own check of the result.
        if (chooser.open.size() != 1)
            return {};
        const auto& request = chooser.open.front().request;
        EXPECT_EQ (request.title, "Export Presets");
        EXPECT_TRUE (request.saving);
        EXPECT_TRUE (request.initialFileOrFolder.existsAsFile());
        return request.initialFileOrFolder;
    }

    /** The entry names of an archive, in archive order, joined with ",". */
    static juce::String entriesOf (const juce::File& archive)
    {
        // A file that cannot be read as a zip has no entries here and gives an empty string, so a
        // comparison with expected names fails rather than crashes.
        juce::ZipFile zip (archive);
        juce::StringArray names;
        for (int i = 0; i < zip.getNumEntries(); ++i)
            names.add (zip.getEntry (i)->filename);
        return names.joinIntoString (",");
    }

    /** Names starting with the library's working prefix in folder. */
    static int workingFiles (const juce::File& folder)
    {
        // Counts direct children alone; working files in deeper folders are not seen.
        return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".torvel-*");
    }
};

struct EntryCase
{
    // The bank as the browser lists it. The names in entries also give the number expected in the
    // status text: three names mean "Exported 3 presets".
    const char* bank;
    const char* favourites; // comma-separated keys, for the favourites export
    const char* entries;
};

class ExportedEntries : public ArchiveExportFixture, public testing::WithParamInterface<EntryCase>
{
};

TEST_P (ExportedEntries, NameEveryPresetBelowItsBankAndKeepEveryPreset)
{
    scan (*browser);
    // An empty favourites string has no tokens, so the cases for plain banks add none and save an
    // empty list.
    for (const auto& key : juce::StringArray::fromTokens (GetParam().favourites, ",", {}))
        browser->addFavourite (key);
    ASSERT_TRUE (browser->saveFavourites().wasOk());

    const auto temporary = startExport (GetParam().bank);
    ASSERT_EQ (temporary.getParentDirectory(), temporaryFolder());
    EXPECT_EQ (entriesOf (temporary), GetParam().entries);
    EXPECT_EQ (browser->getStatusText(), "Exported " + juce::String (juce::StringArray::fromTokens (GetParam().entries, ",", {}).size()) + " presets");
}

// Below Factory comes Loose.qmp from the root as well. The favourites lose their own bank's name:
// User/Pads/Pad.qmp becomes Favorites/Pads/Pad.qmp, Jazz/Pads/Pad.qmp would get the same name and
// so becomes Pad2.qmp, listed after Swing.qmp.
INSTANTIATE_TEST_SUITE_P (Banks,
                          ExportedEntries,
                          testing::Values (EntryCase { "User", "", "User/Pads/Pad.qmp,User/Pads/Sub/Deep.qmp,User/Warm.qmp" },
                                           EntryCase { "Factory", "", "Factory/(Init).qmp,Factory/Loose.qmp" },
                                           EntryCase { "Favorites", "User/Pads/Pad.qmp,Jazz/Pads/Pad.qmp,Jazz/Swing.qmp", "Favorites/Pads/Pad.qmp,Favorites/Swing.qmp,Favorites/Pads/Pad2.qmp" }));

TEST_F (ArchiveExportFixture, TheTemporaryArchiveIsNamedAfterTheBankAndNeverReplacesOne)
{
    temporaryFolder().createDirectory();
    // The default name is taken beforehand by a file that is not the browser's, so the export has
    // to number its own archive and leave this one's text alone.
    temporaryFolder().getChildFile ("Cantiflora User Presets.zip").replaceWithText ("someone's");
    const auto temporary = startExport ("User");
    EXPECT_EQ (temporary.getFileName(), "Cantiflora User Presets2.zip");
    EXPECT_EQ (temporaryFolder().getChildFile ("Cantiflora User Presets.zip").loadFileAsString(), "someone's");
}

struct OverwriteCase
{
    const char* name;
    const char* chosen;   // relative to the exports folder; "" for the folder itself
    const char* existing; // a file there before, "" for none
    bool asks;
    int answer;          // 1 replace, 0 keep
    // When a question is expected, its text names this file, also in the cases where the answer
    // keeps the old one.
    const char* written; // the archive's final name, "" for none
};

class ExportOverwrite : public ArchiveExportFixture, public testing::WithParamInterface<OverwriteCase>
{
};

TEST_P (ExportOverwrite, AsksBeforeReplacingAnyFileIncludingOneTheZipExtensionNames)
{
    const auto& param = GetParam();
    const juce::String existingName (param.existing);
    if (existingName.isNotEmpty())
        exports.getChildFile (existingName).replaceWithText ("keep me");

    const auto temporary = startExport ("User");
    ASSERT_NE (temporary, juce::File());
    const juce::String chosenName (param.chosen);
    chooser.answer (chosenName.isEmpty() ? exports : exports.getChildFile (chosenName));

    // The question appears while chooser.answer runs, so it can be counted at once without pumping
    // messages.
    ASSERT_EQ (desktop.boxes.size(), param.asks ? 1u : 0u);
    if (param.asks)
    {
        EXPECT_EQ (desktop.boxes.front().box.title, "Overwrite Archive");
        EXPECT_EQ (desktop.boxes.front().box.text, "File \"" + exports.getChildFile (param.written).getFileName() + "\" already exists. Replace it with the exported presets?");
        EXPECT_EQ (exports.getChildFile (existingName).loadFileAsString(), "keep me") << "nothing is replaced before the answer";
        EXPECT_TRUE (temporary.existsAsFile());
        desktop.answer (param.answer);
        EXPECT_TRUE (desktop.boxes.empty());
    }

    // Without a question the archive is written whatever answer holds; with one, it takes answer
    // 1.
    const bool replaced = ! param.asks || param.answer == 1;
    // A file that was there before must survive unless it is the very file written. With Mine.txt
    // existing and chosen, Mine.zip is written and Mine.txt keeps its text.
    if (existingName.isNotEmpty() && (! replaced || existingName != param.written))
    {
        EXPECT_EQ (exports.getChildFile (existingName).loadFileAsString(), "keep me");
    }
    if (replaced)
    {
        EXPECT_EQ (entriesOf (exports.getChildFile (param.written)), "User/Pads/Pad.qmp,User/Pads/Sub/Deep.qmp,User/Warm.qmp");
    }
    // Both outcomes end without leftovers: the temporary archive is gone after a replacement and
    // after a refusal alike.
    EXPECT_FALSE (temporary.exists());
    EXPECT_EQ (workingFiles (exports), 0);
}

// The question concerns the final name, after the extension is put right: "Mine" and "Mine.txt"
// both become Mine.zip, so an existing Mine.zip asks while an existing Mine.txt does not. Choosing
// the folder itself puts the default name in it.
INSTANTIATE_TEST_SUITE_P (Choices,
                          ExportOverwrite,
                          testing::Values (OverwriteCase { "new_file", "Mine.zip", "", false, 0, "Mine.zip" },
                                           OverwriteCase { "name_without_extension", "Mine", "", false, 0, "Mine.zip" },
                                           OverwriteCase { "other_extension", "Mine.txt", "Mine.txt", false, 0, "Mine.zip" },
                                           OverwriteCase { "folder", "", "", false, 0, "Cantiflora User Presets.zip" },
                                           OverwriteCase { "existing_kept", "Mine.zip", "Mine.zip", true, 0, "Mine.zip" },
                                           OverwriteCase { "existing_replaced", "Mine.zip", "Mine.zip", true, 1, "Mine.zip" },
                                           OverwriteCase { "extension_names_existing_kept", "Mine", "Mine.zip", true, 0, "Mine.zip" },
                                           OverwriteCase { "extension_names_existing_replaced", "Mine.txt", "Mine.zip", true, 1, "Mine.zip" },
                                           OverwriteCase { "default_name_in_folder_exists", "", "Cantiflora User Presets.zip", true, 1, "Cantiflora User Presets.zip" }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (ArchiveExportFixture, ADanglingLinkAtTheChosenNameCountsAsAFile)
{
    // A check that follows the link finds no file, since its target does not exist. Writing
    // through the link would create "nowhere", which the last expectation rules out.
    presetstest::makeLink (exports.getChildFile ("Mine.zip"), data.root().getChildFile ("nowhere"));
    startExport ("User");
    chooser.answer (exports.getChildFile ("Mine"));
    ASSERT_EQ (desktop.boxes.size(), 1u);
    desktop.answer (0);
    EXPECT_TRUE (exports.getChildFile ("Mine.zip").isSymbolicLink());
    EXPECT_FALSE (data.root().getChildFile ("nowhere").exists());
}

TEST_F (ArchiveExportFixture, ALinkAtTheWorkingNameRedirectsNothing)
{
    const auto victim = data.root().getChildFile ("victim.txt");
    victim.replaceWithText ("mine");
    // The link occupies the name the export would use for its unfinished file. Opening that name
    // for writing would follow the link and overwrite victim.txt.
    presetstest::makeLink (exports.getChildFile (".torvel-Mine.zip.writing"), victim);
    startExport ("User");
    chooser.answer (exports.getChildFile ("Mine.zip"));
    EXPECT_TRUE (desktop.boxes.empty());
    EXPECT_EQ (victim.loadFileAsString(), "mine");
    EXPECT_EQ (entriesOf (exports.getChildFile ("Mine.zip")), "User/Pads/Pad.qmp,User/Pads/Sub/Deep.qmp,User/Warm.qmp");
    EXPECT_TRUE (exports.getChildFile (".torvel-Mine.zip.writing").isSymbolicLink());
}

TEST_F (ArchiveExportFixture, CancellingDeletesTheTemporaryArchiveAndChoosingItKeepsIt)
{
    const auto cancelled = startExport ("User");
    chooser.answer (juce::File());
    EXPECT_FALSE (cancelled.exists());

    // The bank is still selected from the first export, so no new scan is needed. Choosing the
    // offered file itself raises no question although it exists, and it must not be deleted as a
    // leftover.
    browser->choosePresetArchiveToExport();
    ASSERT_EQ (chooser.open.size(), 1u);
    const auto kept = chooser.open.front().request.initialFileOrFolder;
    chooser.answer (kept);
    EXPECT_TRUE (kept.existsAsFile());
    EXPECT_TRUE (desktop.boxes.empty());
}

TEST_F (ArchiveExportFixture, TheToolbarButtonsOpenTheExportAndImportDialogs)
{
    scan (*browser);
    browser->setSelectedBank ("User");

    browser->exportButton.triggerClick();
    // triggerClick posts its click as a message, so the dialog is not requested until the messages
    // are drained.
    messagepump::drain();
    ASSERT_EQ (chooser.open.size(), 1u);
    EXPECT_TRUE (chooser.open.front().request.saving);
    chooser.answer (juce::File());

    browser->importButton.triggerClick();
    messagepump::drain();
    ASSERT_EQ (chooser.open.size(), 1u);
    EXPECT_FALSE (chooser.open.front().request.saving);
    EXPECT_EQ (chooser.open.front().request.filePatterns, "*.zip");
    chooser.answer (juce::File());
}

TEST_F (ArchiveExportFixture, AClosedBrowserLeavesNoTemporaryArchive)
{
    const auto temporary = startExport ("User");
    // The completion is still held by chooser after the browser is gone. Answering it then must
    // neither write the chosen file nor leave the temporary archive behind.
    browser.reset();
    chooser.answer (exports.getChildFile ("Mine.zip"));
    EXPECT_FALSE (temporary.exists());
    EXPECT_FALSE (exports.getChildFile ("Mine.zip").exists());

    // A newer export closes the older dialog, whose archive goes with it.
    browser = makeBrowser();
    const auto first = startExport ("User");
    browser->choosePresetArchiveToExport();
    // Dropping the recorded request destroys its completion without calling it, and the older
    // archive has to go with it.
    chooser.open.erase (chooser.open.begin());
    EXPECT_FALSE (first.exists());
}

TEST_F (ArchiveExportFixture, NothingToExportIsReported)
{
    scan (*browser);
    browser->setSelectedBank ("All Presets");
    browser->choosePresetArchiveToExport();
    EXPECT_EQ (browser->getStatusText(), "Select a bank to export");

    // The files are deleted without another scan, so the browser still lists Jazz and finds out
    // during the export that nothing is left in it.
    root.getChildFile ("Jazz/Swing.qmp").deleteFile();
    root.getChildFile ("Jazz/Pads/Pad.qmp").deleteFile();
    browser->setSelectedBank ("Jazz");
    browser->choosePresetArchiveToExport();
    EXPECT_EQ (browser->getStatusText(), "No presets to export");
    EXPECT_TRUE (chooser.open.empty());
    EXPECT_FALSE (temporaryFolder().getChildFile ("Cantiflora Jazz Presets.zip").exists());
}

TEST_F (ArchiveExportFixture, ExportPresetsReportsAFolderItCannotWriteAndLeavesNoWorkingFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    scan (*browser);
    browser->setSelectedBank ("User");
    const auto readOnly = exports.getChildFile ("locked");
    readOnly.createDirectory();
    readOnly.setReadOnly (true);
    const juce::Array<juce::File> files { root.getChildFile ("User/Warm.qmp") };
    EXPECT_EQ (browser->exportPresets (files, readOnly.getChildFile ("x.zip")).getErrorMessage(), "Could not create preset archive");
    // Write permission comes back before the folder is inspected, so that it can also be deleted
    // with the temporary data.
    readOnly.setReadOnly (false);
    EXPECT_EQ (readOnly.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (browser->exportPresets ({}, exports.getChildFile ("x.zip")).getErrorMessage(), "No presets to export");
}
} // namespace
