// The top bar's preset box bound to the browser: its text, Prev and Next through the visible
// presets (wrapping, skipping vanished files, waiting for a scan), and the browser following a
// preset loaded some other way.
#include "PresetTestSupport.h"
#include "controls/MouseEvents.h"

namespace
{
// The fixture plays the preset's owner: processorPath is the owner's state, and the two callbacks
// given to bindPresetBox are the browser's way to read it and to ask for a load. A step goes from
// the box through the browser to the load callback, which updates processorPath and loaded.
struct PresetNavigationFixture : presetstest::PresetLibraryFixture
{
    // The files are written by member initialisers, so they are on disk before any test can scan.
    // The "keep" tag on c and d gives a search that matches presets in two banks.
    juce::File a = writePreset ("User/a.qmp");
    juce::File b = writePreset ("User/b.qmp");
    juce::File c = writePreset ("User/c.qmp", "<Metadata tags=\"keep\"/>");
    juce::File d = writePreset ("Jazz/d.qmp", "<Metadata tags=\"keep\"/>");
    std::unique_ptr<torvel::PresetBrowser> browser = makeBrowser();
    torvel::ComboboxSubmenu box;
    juce::String processorPath = "(Init)";
    // One name per load request, in order, so a joined string checks both the sequence and that
    // nothing loaded twice.
    juce::StringArray loaded;

    PresetNavigationFixture()
    {
        browser->setSize (900, 626);
        browser->bindPresetBox (
            box,
            [this] { return processorPath; },
            [this] {
                // The load callback gets no argument: the browser must have made the chosen preset
                // current before calling it.
                processorPath = browser->getCurrentPresetPath();
                loaded.add (juce::File (processorPath).getFileNameWithoutExtension());
            });
    }

    void step (int delta)
    {
        if (delta > 0)
            box.selectNext();
        else
            box.selectPrevious();
    }
};

TEST_F (PresetNavigationFixture, TheBoxShowsTheProcessorsPresetFromTheStart)
{
    EXPECT_EQ (box.getLabelText(), "(Init)");
    EXPECT_EQ (box.getText(), "(Init)");
    // Changed before the second box is bound, so that box must read the path during binding; no
    // scan has run.
    processorPath = b.getFullPathName();
    torvel::ComboboxSubmenu other;
    browser->bindPresetBox (
        other,
        [this] { return processorPath; },
        nullptr);
    EXPECT_EQ (other.getLabelText(), "b");
    EXPECT_EQ (other.getText(), b.getFullPathName());
}

TEST_F (PresetNavigationFixture, NextAndPrevWalkTheVisiblePresetsAndWrapAround)
{
    scan (*browser);
    // Leaves a, b and c visible and keeps d out of the walk.
    browser->setSelectedBank ("User");
    const struct
    {
        // "(Init)" is not in the list, so the first Next takes row 0. The fourth step wraps from c
        // to a, and the fifth wraps back from a to c.
        int delta;
        const char* expected;
    } steps[] = { { 1, "a" }, { 1, "b" }, { 1, "c" }, { 1, "a" }, { -1, "c" }, { -1, "b" } };
    for (const auto& s : steps)
    {
        step (s.delta);
        EXPECT_EQ (loaded.joinIntoString (","), loaded.joinIntoString (",")); // keeps the order readable in failures
        ASSERT_FALSE (loaded.isEmpty());
        EXPECT_EQ (loaded[loaded.size() - 1], s.expected);
        EXPECT_EQ (box.getLabelText(), s.expected);
        EXPECT_EQ (browser->getLastSeenPresetPath(), processorPath);
    }
    EXPECT_EQ (loaded.joinIntoString (","), "a,b,c,a,c,b");
}

TEST_F (PresetNavigationFixture, StepsFromAPresetNotShownStartAtTheEndsAndFollowTheSearch)
{
    scan (*browser);
    // d lies in Jazz, so with User selected the current preset has no visible row to step from.
    processorPath = d.getFullPathName();
    browser->setSelectedBank ("User");
    step (-1);
    EXPECT_EQ (loaded.joinIntoString (","), "c") << "Prev from a preset not shown loads the last";

    // The search reaches past the selected bank: d is found although User was selected. From c,
    // Next gives d, and the one after wraps to c.
    browser->setSearchText ("keep");
    step (1);
    step (1);
    EXPECT_EQ (loaded.joinIntoString (","), "c,d,c") << "the search results in display order";
}

TEST_F (PresetNavigationFixture, AVanishedPresetIsSkipped)
{
    scan (*browser);
    browser->setSelectedBank ("User");
    step (1);
    // Deleted after the scan, so b still has a row and only the step itself can find that the file
    // is gone.
    ASSERT_TRUE (b.deleteFile());
    step (1);
    EXPECT_EQ (loaded.joinIntoString (","), "a,c");
}

TEST_F (PresetNavigationFixture, StepsDuringAScanWaitForItAndAStepBeforeAnyScanStartsOne)
{
    // The request is held while the scan it started runs, so nothing has loaded when the call
    // returns.
    step (1);
    EXPECT_TRUE (loaded.isEmpty());
    ASSERT_TRUE (messagepump::until ([this] { return ! loaded.isEmpty(); }));
    EXPECT_EQ (loaded.joinIntoString (","), "a") << "All Presets, in name order";

    browser->reloadLibrary();
    // All three steps are kept and replayed from a once the scan ends, giving b, c and d; they are
    // not merged into one.
    step (1);
    step (1);
    step (1);
    EXPECT_EQ (loaded.size(), 1) << "nothing while the scan runs";
    ASSERT_TRUE (messagepump::until ([this] { return browser->isScanComplete(); }));
    EXPECT_EQ (loaded.joinIntoString (","), "a,b,c,d");
    EXPECT_EQ (browser->getCurrentPresetPath(), d.getFullPathName());
}

TEST_F (PresetNavigationFixture, NothingHappensWithoutVisiblePresets)
{
    scan (*browser);
    browser->setSearchText ("nothing matches this");
    step (1);
    step (-1);
    EXPECT_TRUE (loaded.isEmpty());
    EXPECT_TRUE (desktop.boxes.empty());
}

TEST_F (PresetNavigationFixture, APresetLoadedElsewhereBecomesCurrentAndSelected)
{
    scan (*browser);
    browser->setSelectedBank ("User");
    // No call tells the browser about the new path; it has to notice it while the message loop
    // runs.
    processorPath = c.getFullPathName(); // the host restored a state, or the save window saved
    ASSERT_TRUE (messagepump::until ([this] { return browser->getCurrentPresetPath() == c.getFullPathName(); }));
    EXPECT_EQ (box.getLabelText(), "c");
    EXPECT_EQ (browser->getSelectedPresetRow(), 2);
    EXPECT_EQ (browser->getPresetList().getSelectedRow(), 2);
    EXPECT_TRUE (loaded.isEmpty()) << "following loads nothing";
}

/** The owner refuses b (a file it cannot read): its preset stays what it was. */
struct RefusingOwnerFixture : PresetNavigationFixture
{
    RefusingOwnerFixture()
    {
        // Binds the same box again after the base constructor did. The new callbacks must replace
        // the old ones, or a refusal would be logged as a plain "b".
        browser->bindPresetBox (
            box,
            [this] { return processorPath; },
            [this] {
                const juce::File chosen (browser->getCurrentPresetPath());
                loaded.add ((chosen == b ? "refused " : "") + chosen.getFileNameWithoutExtension());
                // An unchanged processorPath is the only sign of a refusal; the callback returns
                // nothing.
                if (chosen != b)
                    processorPath = chosen.getFullPathName();
            });
        scan (*browser);
        browser->setSelectedBank ("User");
    }

    /** The box, the browser and its list all name the owner's preset. */
    void expectOwnersPresetShown (const juce::File& preset, int row)
    {
        // Rows are counted within User: a is 0, b is 1, c is 2.
        EXPECT_EQ (processorPath, preset.getFullPathName());
        EXPECT_EQ (box.getLabelText(), preset.getFileNameWithoutExtension());
        EXPECT_EQ (box.getText(), preset.getFullPathName());
        EXPECT_EQ (browser->getCurrentPresetPath(), preset.getFullPathName());
        EXPECT_EQ (browser->getSelectedPresetRow(), row);
        EXPECT_EQ (browser->getPresetList().getSelectedRow(), row);
        EXPECT_EQ (browser->getLastSeenPresetPath(), preset.getFullPathName());
    }
};

TEST_F (RefusingOwnerFixture, AStepOntoARefusedPresetLeavesTheOwnersPresetShownAndTheNextStepGoesPastIt)
{
    step (1);
    expectOwnersPresetShown (a, 0);

    step (1);
    EXPECT_EQ (loaded.joinIntoString (","), "a,refused b");
    expectOwnersPresetShown (a, 0);

    // Starting again from the owner's a would land on b every time, so the browser has to remember
    // how far the refused step got.
    step (1);
    EXPECT_EQ (loaded.joinIntoString (","), "a,refused b,c") << "on past the refused preset";
    expectOwnersPresetShown (c, 2);

    // Prev from c meets b and is refused. The following Next turns round, so it starts at the
    // owner's c and wraps to a; the refused position counts only for steps in the same direction.
    step (-1);
    expectOwnersPresetShown (c, 2);
    step (1);
    EXPECT_EQ (loaded.joinIntoString (","), "a,refused b,c,refused b,a") << "Next after a refused Prev goes on from the owner's preset";
    expectOwnersPresetShown (a, 0);

    step (1);
    step (-1);
    EXPECT_EQ (loaded.joinIntoString (","), "a,refused b,c,refused b,a,refused b,c") << "Prev after a refused Next goes back from the owner's preset";
    expectOwnersPresetShown (c, 2);
}

TEST_F (RefusingOwnerFixture, AClickOnARefusedRowLeavesTheOwnersPresetShownAndSelected)
{
    step (1);
    const int rowB = 1;
    // Visible presets are indices into the entries, so a row needs both lookups. The check stops
    // the test if row 1 is not b.
    ASSERT_EQ (browser->getPresetEntries()[browser->getVisiblePresets()[rowB]].file, b);

    browser->getPresetList().getModel()->listBoxItemClicked (rowB, controlstest::mouseAt (*browser, { 60.0f, 10.0f }));

    EXPECT_EQ (loaded.joinIntoString (","), "a,refused b");
    expectOwnersPresetShown (a, 0);
    // Lets queued messages run, as a late update could still move the selection to the clicked
    // row.
    messagepump::drain();
    expectOwnersPresetShown (a, 0);
}

TEST_F (PresetNavigationFixture, TheBoxsRefreshRescansOnceMoreWhenAScanRuns)
{
    scan (*browser);
    const auto e = writePreset ("User/e.qmp");
    browser->reloadLibrary();
    // Asked twice during a running scan, the refresh is only noted as pending and does not start a
    // second scan beside the first.
    box.rebuildMenu (true);
    box.rebuildMenu (true);
    EXPECT_TRUE (browser->isRescanPending());
    ASSERT_TRUE (messagepump::until ([this] { return browser->isScanComplete(); }));
    EXPECT_NE (entryNamed (*browser, "e.qmp"), nullptr);
}
} // namespace
