/*
 * Writes small preset trees into a temporary data folder, lets the box turn them into a menu, and
 * checks the menu, the selection and the messages to the owner. The helper describe flattens a
 * menu to text: a folder is its name with its contents in brackets, an item is name:id, a star
 * marks the tick and a dash the separator. Ids count from 1 in menu order, while getItemFiles
 * counts from 0, so the file of id n stands at n - 1. Change messages arrive asynchronously, so
 * tests drain the queue before they read the count.
 */
#include "controls/ComboboxSubmenu.h"

#include "DesktopRecorder.h"
#include "MessagePump.h"
#include "PresetTreeSupport.h"
#include "controls/PresetFolderWalk.h"
#include "core/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using controlstest::describe;
using controlstest::makeFiles;
using controlstest::makeLink;

// Counts deliveries, not sends: a ChangeBroadcaster merges the messages sent before the queue runs
// into one callback.
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// Here root is initialised from data and must stay declared after it. The box is built in the
// constructor body, so the tree already exists when it is created.
struct PresetBoxFixture : testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::ScopedDataFolder data;
    controlstest::DesktopRecorder desktop;
    juce::File root = data.presetRoot();
    std::unique_ptr<torvel::ComboboxSubmenu> box;
    ChangeCounter changes;

    PresetBoxFixture()
    {
        makeFiles (root, { "Factory/Bass/b.qmp", "Factory/Bass/a10.qmp", "Factory/(Init).qmp", "User/x.qmp" });
        box = std::make_unique<torvel::ComboboxSubmenu>();
        box->addChangeListener (&changes);
    }

    // The counter is declared after the box and destroyed before it, so it must be unregistered
    // while both still live.
    ~PresetBoxFixture() override { box->removeChangeListener (&changes); }

    /** The change messages delivered so far. */
    int changeMessages()
    {
        messagepump::drain();
        return changes.count;
    }
};

TEST_F (PresetBoxFixture, TheMenuListsTheFolderTreeDepthFirstWithTheOpenFolderItemLast)
{
    box->rebuildMenu (false);
    EXPECT_EQ (describe (box->getMenu()), "Factory[Bass[a10:1,b:2],(Init):3],User[x:4],-,Open presets folder:99999");
    // Item (Init) has id 3 and therefore index 2. Subfolders precede files, which is why Bass
    // takes ids 1 and 2.
    EXPECT_EQ (box->getItemFiles()[2], root.getChildFile ("Factory/(Init).qmp").getFullPathName());
}

TEST_F (PresetBoxFixture, NamesComeInNaturalOrderIgnoringCaseAndOnlyPresetFilesCount)
{
    makeFiles (root, { "Order/p10.qmp", "Order/p2.qmp", "Order/beta.qmp", "Order/Alpha.qmp", "Order/notes.txt", "Order/Old/readme.txt" });
    // No rebuildMenu follows, so setting the root must itself be enough to refresh the menu.
    box->setRootFolder (root.getChildFile ("Order").getFullPathName());
    EXPECT_EQ (describe (box->getMenu()), "Old[],Alpha:1,beta:2,p2:3,p10:4,-,Open presets folder:99999");

    // Old holds only a text file: it shows as an empty submenu until this option drops it.
    box->setHideFoldersWithoutPresets (true);
    box->rebuildMenu (false);
    EXPECT_EQ (describe (box->getMenu()), "Alpha:1,beta:2,p2:3,p10:4,-,Open presets folder:99999");
}

TEST_F (PresetBoxFixture, HidingFoldersWithoutPresetsDropsABankOfCategoriesOnlyAndExcludedNamesGoEverywhere)
{
    // Bank has no preset of its own, only a subfolder with one, and that does not save it from
    // being hidden. Factory stays because (Init).qmp lies directly in it; with Bass excluded, that
    // preset moves up from id 3 to id 1.
    makeFiles (root, { "Bank/Category/c.qmp" });
    box->setHideFoldersWithoutPresets (true);
    box->setExcludedFolderNames ({ "Bass" });
    EXPECT_EQ (describe (box->getMenu()), "Factory[(Init):1],User[x:2],-,Open presets folder:99999");
}

TEST_F (PresetBoxFixture, SymbolicLinksShowTheirTargetButNeverLeadTheWalkRoundInALoop)
{
    makeLink (root, "User/Shared", "../Factory/Bass");   // a folder linked from elsewhere
    makeLink (root, "Factory/Bass/Up", "../..");         // back to the root
    makeLink (root, "Factory/Self", ".");                // to itself
    makeLink (root, "User/Gone", "/nonexistent/folder"); // dangling
    makeLink (root, "User/gone.qmp", "/nonexistent/file.qmp");
    box->rebuildMenu (false);
    // Shared appears under its target's name, Bass, and its two files get ids of their own, 4 and
    // 5, besides 1 and 2: a folder may be listed twice when reached by separate branches. Only
    // links back to a folder the walk is already inside, Up and Self, are dropped, along with the
    // dangling ones.
    EXPECT_EQ (describe (box->getMenu()), "Factory[Bass[a10:1,b:2],(Init):3],User[Bass[a10:4,b:5],x:6],-,Open presets folder:99999");
}

TEST_F (PresetBoxFixture, NamesThatAreNotUtf8AreLeftOutAndALinkToOneStillLeadsThere)
{
    // Written with the system's calls: a preset and a bank named in Latin-1, and a link (named in
    // UTF-8) to that bank.
    const auto rootBytes = root.getFullPathName().toStdString();
    // The ASSERT inside leaves only this lambda, not the test.
    const auto writeRaw = [] (const std::string& path) {
        FILE* file = std::fopen (path.c_str(), "wb");
        ASSERT_NE (file, nullptr) << path;
        std::fputs ("<CANTIFLORA_SETTINGS/>", file);
        std::fclose (file);
    };
    writeRaw (rootBytes + "/User/Orgue \xe0 tirettes, registration de base.qmp");
    // The hex escape ends at the g, which is no hex digit; a letter from a to f there would be
    // absorbed into it.
    ASSERT_EQ (::mkdir ((rootBytes + "/R\xe9glages").c_str(), 0755), 0);
    writeRaw (rootBytes + "/R\xe9glages/Cromorne.qmp");
    ASSERT_EQ (::symlink ("../R\xe9glages", (rootBytes + "/User/Anciens").c_str()), 0);

    box->rebuildMenu (false);
    // The bank is absent under its own name but reachable through the link, and here the submenu
    // carries the link's name because the target's is not valid UTF-8. The file's path also keeps
    // the link's name.
    EXPECT_EQ (describe (box->getMenu()), "Factory[Bass[a10:1,b:2],(Init):3],User[Anciens[Cromorne:4],x:5],-,Open presets folder:99999");
    EXPECT_EQ (box->getItemFiles()[3], root.getChildFile ("User/Anciens/Cromorne.qmp").getFullPathName());
}

TEST (PresetFolderWalk, StopsBeforeItsEntryLimitSoItemsNeverReachAReservedId)
{
    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::ScopedDataFolder data;
    makeFiles (data.root(), { "A/a1.qmp", "A/a2.qmp", "b1.qmp", "b2.qmp" });

    // With a limit of 3, the two files in A take ids 1 and 2, the next id stands at 3, and b1 and
    // b2 are left out.
    torvel::PresetFolderWalk walk (3);
    juce::PopupMenu menu;
    juce::StringArray files;
    walk.addFolderContents (data.root(), menu, files);

    EXPECT_EQ (describe (menu), "A[a1:1,a2:2]");
    EXPECT_EQ (walk.nextItemId(), 3);
    EXPECT_EQ (files.size(), 2);
}

TEST_F (PresetBoxFixture, OpenPresetsFolderRevealsTheRootAndChangesNothingElse)
{
    box->rebuildMenu (false);
    // Selects b first, so there is a label and a selection that the folder item could disturb;
    // reading the count next flushes this choice's own message.
    box->handleMenuResult (2);
    const int changesBefore = changeMessages();
    const auto labelBefore = box->getLabelText();

    box->handleMenuResult (torvel::ComboboxSubmenu::openFolderItemId);

    ASSERT_EQ (desktop.openedFolders.size(), 1u);
    EXPECT_EQ (desktop.openedFolders[0], root);
    EXPECT_EQ (box->getLabelText(), labelBefore);
    EXPECT_EQ (box->getSelectedItemId(), 2);
    EXPECT_EQ (changeMessages(), changesBefore);
}

TEST_F (PresetBoxFixture, ChoosingAnItemShowsItsNameTicksItAndTellsTheOwner)
{
    box->rebuildMenu (false);
    box->handleMenuResult (2);
    EXPECT_EQ (box->getLabelText(), "b");
    EXPECT_EQ (box->getText(), root.getChildFile ("Factory/Bass/b.qmp").getFullPathName());
    // The tick on b shows without another rebuildMenu.
    EXPECT_EQ (describe (box->getMenu()), "Factory[Bass[a10:1,b:2*],(Init):3],User[x:4],-,Open presets folder:99999");
    EXPECT_EQ (changeMessages(), 1);
}

// One step from a starting item; a startId of 0 or less means that nothing is chosen beforehand.
struct Step
{
    int startId;
    bool forward;
    int expectedId;
    const char* expectedLabel;
};

struct PresetBoxSteps : PresetBoxFixture, testing::WithParamInterface<Step>
{
};

TEST_P (PresetBoxSteps, StepThroughTheItemsAndWrapAround)
{
    box->rebuildMenu (false);
    if (GetParam().startId > 0)
        box->handleMenuResult (GetParam().startId);
    // Delivers the message of the starting choice now, so that the step alone accounts for the one
    // added below.
    const int changesBefore = changeMessages();

    if (GetParam().forward)
        box->selectNext();
    else
        box->selectPrevious();

    EXPECT_EQ (box->getSelectedItemId(), GetParam().expectedId);
    EXPECT_EQ (box->getLabelText(), GetParam().expectedLabel);
    EXPECT_EQ (changeMessages(), changesBefore + 1);
}

// Four items exist, so forward from 4 wraps to 1 and back from 1 wraps to 4. With nothing chosen,
// back lands on the last item, while forward gives id 0 with an empty label and still sends a
// change.
INSTANTIATE_TEST_SUITE_P (PresetBox,
                          PresetBoxSteps,
                          testing::Values (Step { 4, true, 1, "a10" },
                                           Step { 1, false, 4, "x" },
                                           Step { -1, false, 4, "x" },
                                           Step { -1, true, 0, "" },
                                           Step { 2, true, 3, "(Init)" }));

TEST_F (PresetBoxFixture, AWindowsPathStillShowsItsPresetNameAndInitSelectsTheFirstItem)
{
    box->setText ("C:\\Presets\\Factory\\Warm.qmp", false, false);
    EXPECT_EQ (box->getLabelText(), "Warm");

    // The text Init stays as the label although the tick falls on id 1, which is a10 and not the
    // preset named (Init).
    box->setText ("Init", false, false);
    EXPECT_EQ (box->getLabelText(), "Init");
    box->rebuildMenu (false);
    EXPECT_EQ (describe (box->getMenu()), "Factory[Bass[a10:1*,b:2],(Init):3],User[x:4],-,Open presets folder:99999");

    box->setText (root.getChildFile ("User/x.qmp").getFullPathName(), false, false);
    EXPECT_EQ (box->getSelectedItemId(), 4);
    EXPECT_EQ (box->getLabelText(), "x");
}

TEST_F (PresetBoxFixture, TextsFromOutsideNeverBreakTheLabel)
{
    // Empty, relative, nameless and malformed paths; the check asks only that no forward slash
    // reaches the label.
    for (const char* text : { "", "relative/odd.name.qmp", "/", ".qmp", "D:E:\\\\", "Z:\\a\\b\\" })
    {
        box->setText (text, false, false);
        EXPECT_FALSE (box->getLabelText().containsChar ('/')) << text;
    }
}

TEST_F (PresetBoxFixture, ABoundBoxShowsTheBrowsersPresetAndForwardsStepsAndRefreshes)
{
    juce::String current = root.getChildFile ("User/x.qmp").getFullPathName();
    std::vector<int> steps;
    int refreshes = 0;
    // Once set, the provider decides what is shown: the text passed to setText below is ignored in
    // favour of x. Steps go out through onNavigate as 1 or -1.
    box->textProvider = [&] { return current; };
    box->onNavigate = [&] (int step) { steps.push_back (step); };
    box->onRefresh = [&] { ++refreshes; };

    box->setText ("anything", false, false);
    EXPECT_EQ (box->getLabelText(), "x");
    box->selectNext();
    box->selectPrevious();
    EXPECT_EQ (steps, (std::vector<int> { 1, -1 }));

    current = {};
    box->rebuildMenu (true);
    EXPECT_EQ (refreshes, 1);
    EXPECT_EQ (box->getLabelText(), "");
    // Choosing an item does not override the provider either: the text stays empty, and no change
    // message was sent in the whole test.
    box->handleMenuResult (1);
    EXPECT_EQ (box->getText(), "");
    EXPECT_EQ (changeMessages(), 0);
}
} // namespace
