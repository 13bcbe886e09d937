// The preset browser as a window: its layout by component bounds in the plug-in window, the panel
// rule at the window's edges, the fitting of the preset columns, painting in both schemes, the
// shared dark-mode setting, and closing.
#include "ArchiveTestSupport.h"
#include "controls/PixelProbe.h"
#include "controls/Snapshot.h"

#include <cstdio>

namespace
{
using Rect = juce::Rectangle<int>;

/** A browser over a 900 x 626 plug-in window with the window's preferred panel size. */
struct PresetBrowserWindowFixture : presetstest::PresetLibraryFixture
{
    // The window is declared before the browser, so the browser is destroyed first, while its
    // parent still exists. makeBrowser() runs before the constructor body, when the two presets
    // are not on disk yet; the scan after open() finds them.
    juce::Component window;
    std::unique_ptr<torvel::PresetBrowser> browser = makeBrowser();

    PresetBrowserWindowFixture()
    {
        writePreset ("User/Warm.qmp", "<Metadata rating=\"3\" tags=\"soft\" author=\"Ann\"/>");
        writePreset ("User/Pads/Air.qmp");
        window.setSize (900, 626);
        // addChildComponent leaves the browser hidden, so if it is visible later, open() has shown
        // it.
        window.addChildComponent (*browser);
        browser->setPreferredPanelSize (850, 500);
    }

    void openAndScan()
    {
        browser->open();
        // Messages are pumped while waiting for the scan. A failed ASSERT leaves only this helper:
        // the calling test carries on after it.
        ASSERT_TRUE (messagepump::until ([this] { return browser->isScanComplete(); }));
    }

    // The picture holds the browser alone, in its own coordinates, so the bounds of its direct
    // children serve as pixel positions in it.
    juce::Image image() { return browser->createComponentSnapshot (browser->getLocalBounds()); }
};

TEST_F (PresetBrowserWindowFixture, OpenedInThePluginWindowItsChildrenTakeTheirPlaces)
{
    openAndScan();
    EXPECT_EQ (browser->getBounds(), Rect (0, 0, 900, 626));
    // The panel is centred in the window: (900 - 850) / 2 = 25 and (626 - 500) / 2 = 63.
    EXPECT_EQ (browser->getPanelBounds(), Rect (25, 63, 850, 500));
    EXPECT_TRUE (browser->isVisible());

    auto& b = *browser;
    // Bounds are relative to the browser, not to the panel. With the panel spanning x 25 to 875
    // and y 63 to 563, the contents keep 14 pixels from its sides: the title starts at 39 and the
    // preset list ends at 366 + 495 = 861. The bank list is 28 pixels shorter than the other two,
    // which leaves room for the import and export buttons below it.
    const struct
    {
        juce::Component* child;
        Rect bounds;
    } cases[] = {
        { &b.titleLabel, { 39, 72, 240, 24 } },
        { &b.statusLabel, { 279, 69, 388, 32 } },
        { &b.closeButton, { 843, 73, 22, 22 } },
        { &b.darkModeButton, { 815, 73, 22, 22 } },
        { &b.searchBox, { 677, 74, 130, 20 } },
        { &b.banksLabel, { 39, 121, 85, 24 } },
        { &b.addBankButton, { 128, 122, 20, 20 } },
        { &b.removeBankButton, { 150, 122, 20, 20 } },
        { &b.importButton, { 128, 527, 20, 20 } },
        { &b.exportButton, { 150, 527, 20, 20 } },
        { &b.categoriesLabel, { 194, 121, 102, 24 } },
        { &b.addCategoryButton, { 300, 122, 20, 20 } },
        { &b.removeCategoryButton, { 322, 122, 20, 20 } },
        { &b.presetsLabel, { 366, 121, 427, 24 } },
        { &b.showInFolderButton, { 797, 122, 20, 20 } },
        { &b.assignCategoryButton, { 819, 122, 20, 20 } },
        { &b.deletePresetButton, { 841, 122, 20, 20 } },
        { &b.getBankList(), { 39, 169, 131, 352 } },
        { &b.getCategoryList(), { 194, 169, 148, 380 } },
        { &b.getPresetList(), { 366, 169, 495, 380 } },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.child->getBounds(), c.bounds) << c.child->getName() << " " << c.child->getTitle();
        EXPECT_TRUE (c.child->isVisible()) << c.child->getName();
    }
    // The widths are those of name, rating, tags and author. They add up to 465, 30 less than the
    // 495 of the preset list.
    EXPECT_EQ (b.getColumnWidths(), (std::array<int, 4> { 185, 56, 131, 93 }));
    EXPECT_FALSE (b.cellEditor.isVisible());
    EXPECT_FALSE (b.locationNameField.isVisible());
    EXPECT_EQ (b.titleLabel.getText(), "Preset Browser");
    EXPECT_EQ (b.statusLabel.getText(), "2 presets");
    EXPECT_EQ (b.searchBox.placeholderText, "Search");
    EXPECT_EQ (b.getBankList().getRowHeight(), 30);
    EXPECT_EQ (b.getCategoryList().getRowHeight(), 28);
    EXPECT_EQ (b.getPresetList().getRowHeight(), 30);
    // A snapshot of the window draws the browser with its current alpha, so a fade-in still under
    // way would give a pale picture.
    browser->setAlpha (1.0f);
    controlstest::saveSnapshot (window, "preset-browser-light.png");
}

/** The area of picture within region whose pixels differ from colour: where something is drawn
    over the panel. */
Rect inkOver (const juce::Image& picture, Rect region, juce::Colour colour)
{
    // The limit applies to the sum of the three channel differences: 8 in each channel gives 24
    // and still counts as the panel, 9 in each gives 27 and counts as ink.
    constexpr int tolerance = 24;
    // Stays empty when nothing is drawn, which callers test with isEmpty(). Otherwise it grows to
    // enclose each differing pixel: ink at (10, 5) and (12, 9) gives the rectangle (10, 5, 3, 5).
    Rect ink;
    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
        {
            const auto pixel = picture.getPixelAt (x, y);
            if (std::abs (pixel.getRed() - colour.getRed()) + std::abs (pixel.getGreen() - colour.getGreen()) + std::abs (pixel.getBlue() - colour.getBlue()) > tolerance)
                ink = ink.isEmpty() ? Rect (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
        }
    return ink;
}

TEST_F (PresetBrowserWindowFixture, TheStatusLineShowsAnImportsResultWithTheNamesLeftOutBesideIt)
{
    // Takes the place of the file dialog: it records the request made by the import button, and
    // the test answers it later.
    presetstest::ChooserRecorder chooser;
    // A preset named in Latin-1, which the library leaves out.
    const auto leftOut = root.getFullPathName().toStdString() + "/User/Caf\xe9.qmp";
    // The file is made with fopen because a juce::File path is Unicode text and cannot carry the
    // lone byte 0xE9. It is closed at once, so it stays empty.
    if (auto* file = std::fopen (leftOut.c_str(), "wb"))
        std::fclose (file);

    openAndScan();
    auto& label = browser->statusLabel;
    EXPECT_EQ (label.getParentComponent(), browser.get());
    EXPECT_TRUE (label.isVisible());
    // One name is left out, and the preset count does not include it: two presets are counted
    // although three files lie in the library.
    const auto leftOutText = juce::String ("1 files or folders left out: their names are not valid UTF-8");
    EXPECT_EQ (label.getText(), "2 presets (" + leftOutText + ")");
    browser->setAlpha (1.0f);
    const auto panelColour = browser->getPalette().panel;
    // Kept for the pixel comparison after the import, so it has to be taken while the count is
    // still displayed.
    const auto countPicture = image();
    EXPECT_FALSE (inkOver (countPicture, label.getBounds(), panelColour).isEmpty()) << "the count is drawn";

    const auto archive = data.root().getChildFile ("archives/Bank.zip");
    presetstest::ZipEntryBytes secret { "Bank/Secret.qmp", "scrambled" };
    // This flag makes the import treat the entry as encrypted, so of the two entries in the
    // archive one is imported and one is skipped.
    secret.moreFlags = 1;
    presetstest::writeZip (archive, { { "Bank/Good.qmp", presetstest::presetXml().toStdString() }, secret });
    browser->importButton.triggerClick();
    // triggerClick() only posts the click. Without draining the messages no dialog request would
    // have been recorded yet.
    messagepump::drain();
    ASSERT_EQ (chooser.open.size(), 1u);
    chooser.answer (archive);
    ASSERT_TRUE (messagepump::until ([this] { return browser->isScanComplete(); }));
    EXPECT_TRUE (desktop.boxes.empty());

    const juce::String imported ("Imported 1 presets; 1 encrypted preset was skipped");
    // The two parts are joined by a middle dot, the bytes C2 B7 in UTF-8. CharPointer_UTF8 is
    // needed because a plain char pointer is taken as ASCII by juce::String.
    EXPECT_EQ (label.getText(), imported + juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 ")) + leftOutText);
    const auto importPicture = image();
    // The label is 32 pixels high. Ink reaching over more than 20 of them shows that the long text
    // was wrapped instead of cut to one line.
    EXPECT_GT (inkOver (importPicture, label.getBounds(), panelColour).getHeight(), 20) << "drawn on two lines";
    int changed = 0;
    // Compares the label's area pixel by pixel with the earlier picture. The text check above
    // would pass even if the label had not been drawn again.
    for (int y = label.getY(); y < label.getBottom(); ++y)
        for (int x = label.getX(); x < label.getRight(); ++x)
            changed += importPicture.getPixelAt (x, y) != countPicture.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (changed, 100) << "the new text is drawn in place of the count";
    controlstest::saveSnapshot (window, "preset-browser-status.png");
    controlstest::saveSnapshot (window, "preset-browser-status-2x.png", 2.0f);

    // Opened again, the browser shows the library as it is.
    browser->setAlpha (0.0f);
    // With the alpha at zero, close() hides the browser at once, so the next open() does not meet
    // a fade-out. The rescan then counts the imported preset too: 2 + 1 = 3.
    browser->close();
    openAndScan();
    EXPECT_EQ (label.getText(), "3 presets (" + leftOutText + ")");

    // A text set by another part of the library takes the same place, the left-out names beside it.
    browser->setStatusText ("Favourites file kept as it was");
    EXPECT_EQ (label.getText(), "Favourites file kept as it was" + juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 ")) + leftOutText);
    // An empty text withdraws the message, and the preset count comes back.
    browser->setStatusText ({});
    EXPECT_EQ (label.getText(), "3 presets (" + leftOutText + ")");
}

TEST (PresetBrowserPanel, ThePanelStaysInsideNarrowAndLowWindows)
{
    // Each side is the preferred size, cut to the window less 8 pixels at both edges, but at least
    // 320 x 220. A width of 600 gives 600 - 16 = 584. A width of 300 would give 284, so 320 is
    // used and the panel starts at 8 and runs past the right edge. A preferred 300 x 200 is raised
    // to 320 x 220 and centred at (290, 203).
    const struct
    {
        int preferredWidth, preferredHeight, width, height;
        Rect panel;
    } cases[] = {
        { 850, 500, 900, 626, { 25, 63, 850, 500 } },
        { 850, 500, 600, 626, { 8, 63, 584, 500 } },
        { 850, 500, 336, 626, { 8, 63, 320, 500 } },
        { 850, 500, 300, 626, { 8, 63, 320, 500 } },
        { 850, 500, 900, 400, { 25, 8, 850, 384 } },
        { 850, 500, 900, 200, { 25, 8, 850, 220 } },
        { 300, 200, 900, 626, { 290, 203, 320, 220 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (torvel::PresetBrowser::panelBoundsFor (c.preferredWidth, c.preferredHeight, c.width, c.height), c.panel) << c.width << " x " << c.height;
}

TEST_F (PresetBrowserWindowFixture, LaidOutBeforeTheWindowSetsAPanelItTakesThePreferredSizeAtOneOne)
{
    // Has no preferred size set, so it shows the default of 760 x 330, while the fixture's browser
    // uses its own 850 x 500. Neither has been opened; setSize alone triggers the layout.
    torvel::PresetBrowser fresh;
    fresh.setSize (900, 626);
    EXPECT_EQ (fresh.getPanelBounds(), Rect (1, 1, 760, 330));
    browser->setSize (900, 626);
    EXPECT_EQ (browser->getPanelBounds(), Rect (1, 1, 850, 500));
}

TEST_F (PresetBrowserWindowFixture, ColumnsGiveToNameFirstAndOnlyNameGrowsBack)
{
    browser->setSize (1100, 700);
    // The steps build on each other, since each starts from the widths the previous one left.
    // Widening the panel by 150 takes the name from 185 to 335. The narrow panel pushes tags down
    // to 80 and author to 86, where they stay: back at 850, the name takes the rest, 465 - 56 - 80
    // - 86 = 243.
    const struct
    {
        Rect panel;
        std::array<int, 4> widths;
    } steps[] = {
        { { 25, 63, 850, 500 }, { 185, 56, 131, 93 } },
        { { 0, 0, 1000, 500 }, { 335, 56, 131, 93 } },
        { { 0, 0, 400, 300 }, { 140, 56, 80, 86 } }, // a list too narrow for the minimums
        { { 25, 63, 850, 500 }, { 243, 56, 80, 86 } },
    };
    for (const auto& step : steps)
    {
        browser->setPanelBounds (step.panel);
        EXPECT_EQ (browser->getColumnWidths(), step.widths) << step.panel.toString();
    }

    browser->setPanelBounds ({ 0, 0, 300, 100 });
    EXPECT_GE (browser->getPresetList().getWidth(), 0);
    EXPECT_GE (browser->getPresetList().getHeight(), 0);
    EXPECT_EQ (browser->getBankList().getHeight(), 0) << "a panel too small for its contents leaves sizes at zero, never negative";
    // The buttons keep their size even where the lists have shrunk to nothing.
    EXPECT_EQ (browser->deletePresetButton.getWidth(), 20);
}

TEST_F (PresetBrowserWindowFixture, BothSchemesPaintShadePanelRuleAndHeader)
{
    openAndScan();
    // Colours are ARGB. The shade is translucent, and as the snapshot has nothing behind the
    // browser, its alpha is still there to be compared.
    const struct
    {
        bool dark;
        juce::uint32 shade, panel, separator, header;
    } cases[] = {
        { false, 0x47000000, 0xfff7f7f4, 0xffd8d8d2, 0xffeeeeee },
        { true, 0xb8000000, 0xff17191e, 0xff282a2f, 0xff202329 },
    };
    for (const auto& c : cases)
    {
        // toggleDarkMode() takes the scheme from the button's state and does not flip the current
        // one: the first case calls it on a light browser and it stays light. The state therefore
        // has to be set first, without a notification.
        browser->darkModeButton.setToggleState (c.dark, juce::dontSendNotification);
        browser->toggleDarkMode();
        EXPECT_EQ (browser->isDarkMode(), c.dark);
        const auto picture = image();
        // The points are chosen by the layout: (5, 5) is outside the panel, x = 30 lies in the
        // margin left of the bank list, y = 63 + 42 is the rule below the title, y = 156 falls
        // between the labels and the lists, and x = 354 is midway between the category and preset
        // lists.
        EXPECT_TRUE (pixelprobe::pixelIs (picture, 5, 5, c.shade));
        EXPECT_TRUE (pixelprobe::pixelIs (picture, 30, 300, c.panel));
        EXPECT_TRUE (pixelprobe::pixelIs (picture, 500, 63 + 42, c.separator));
        EXPECT_TRUE (pixelprobe::pixelIs (picture, 380, 156, c.header));
        EXPECT_TRUE (pixelprobe::pixelIs (picture, 354, 300, c.separator)) << "the rule left of the preset column";
        // The controls hold colours of their own, so a change of scheme has to hand them the new
        // palette as well.
        EXPECT_EQ (browser->searchBox.placeholderColour, browser->getPalette().mutedText.withAlpha (0.75f));
        EXPECT_EQ (browser->closeButton.hoverColour, browser->getPalette().selection);
        EXPECT_EQ (browser->addBankButton.iconColour, browser->getPalette().mutedText);
    }
    browser->setAlpha (1.0f);
    controlstest::saveSnapshot (window, "preset-browser-dark.png");
}

TEST_F (PresetBrowserWindowFixture, TheDarkModeSwitchIsStoredForEveryLaterBrowser)
{
    EXPECT_FALSE (browser->isDarkMode());
    browser->darkModeButton.triggerClick();
    messagepump::drain();
    EXPECT_TRUE (browser->isDarkMode());

    // Read from disk straight after the click, with no browser closed or destroyed in between.
    const auto settings = juce::parseXML (data.settingsFolder().getChildFile ("Quillmoore.qms"));
    ASSERT_NE (settings, nullptr) << "written at once";
    EXPECT_EQ (settings->getStringAttribute ("QM-DarkMode"), "1");

    // Picks up the stored setting in its constructor, for the button as well as for the palette.
    torvel::PresetBrowser later;
    EXPECT_TRUE (later.isDarkMode());
    EXPECT_TRUE (later.darkModeButton.getToggleState());
    EXPECT_EQ (later.getPalette().panel, juce::Colour (0xff17191e));

    later.darkModeButton.triggerClick();
    messagepump::drain();
    // A third browser, built after the second one switched back, shows that turning dark mode off
    // is stored too.
    EXPECT_FALSE (torvel::PresetBrowser().isDarkMode());
}

TEST_F (PresetBrowserWindowFixture, EscapeAndTheCloseButtonHideTheBrowserAndOtherKeysAreLeftAlone)
{
    // The second round reopens the browser hidden by the first, so it also shows that Escape
    // leaves it usable.
    for (const auto how : { 0, 1 })
    {
        openAndScan();
        // Fully shown, as at the end of the fade-in.
        browser->setAlpha (1.0f);
        // Returning false lets JUCE offer the key to other components.
        EXPECT_FALSE (browser->keyPressed (juce::KeyPress ('a')));
        EXPECT_TRUE (browser->isVisible());
        if (how == 0)
            EXPECT_TRUE (browser->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        else
            browser->closeButton.triggerClick();
        // Hiding may take a fade-out, so messages are pumped. The result is not used because the
        // next check reports a browser that stayed visible.
        messagepump::until ([this] { return ! browser->isVisible(); });
        EXPECT_FALSE (browser->isVisible()) << how;
    }
}

TEST_F (PresetBrowserWindowFixture, ClosedBeforeTheFadeInShowedAnythingItIsHiddenAtOnce)
{
    browser->open();
    browser->setAlpha (0.0f);
    browser->close();
    EXPECT_FALSE (browser->isVisible()) << "a transparent browser must not stay over the window taking its clicks";
    // The scan begun by open() is waited for although the browser is hidden, so it is over before
    // the fixture is torn down.
    ASSERT_TRUE (messagepump::until ([this] { return browser->isScanComplete(); }));
}
} // namespace
