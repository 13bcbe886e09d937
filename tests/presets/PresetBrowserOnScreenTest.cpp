// The preset browser in a real window on the (virtual) display, driven by the display's own
// pointer and keyboard (xdotool): typing a search, starring, rating and loading a preset by
// clicks, dragging over the rating dots, and closing with Escape. Run under xvfb-run, alone.
#include "BrowserOnScreenFixture.h"
#include "controls/Snapshot.h"

namespace
{
// Real input reaches the window some time after xdotool returns, so the tests send one action and
// then pump messages until its effect shows in the browser, in processorPath or on disk. A fixed
// check straight after a click would race with the window system.
struct PresetBrowserUnderTheRealPointer : presetstest::BrowserOnScreenFixture
{
    juce::File warm, air, blue;
    torvel::ComboboxSubmenu box;
    juce::String processorPath = "(Init)";

    PresetBrowserUnderTheRealPointer()
    {
        // The presets are written before the browser opens, since the tests count on finding them
        // listed at once.
        warm = write ("User/Warm.qmp");
        air = write ("User/Air.qmp");
        blue = write ("Jazz/Blue.qmp");
        openBrowser ([this] {
            browser->bindPresetBox (
                box,
                [this] { return processorPath; },
                [this] { processorPath = browser->getCurrentPresetPath(); });
        });
    }

    /** Puts the pointer on visible row at x; true once the preset list sees it there. */
    bool pointAtRow (int row, int x)
    {
        auto& list = browser->getPresetList();
        // Waiting for the list to report the pointer matters before a press: a button sent too
        // early could arrive while the list still has the old position.
        return realpointer::moveTo (onRow (row, x)) && messagepump::until ([&list] { return list.isMouseOver (true); });
    }

    static bool clickAt (juce::Point<int> screenPosition)
    {
        // True means only that the input was sent; the caller waits for what the click should do.
        return realpointer::moveTo (screenPosition) && realpointer::click (1);
    }

    // The reference points into the entries array, so fetch it again after anything that may
    // refill or reorder the list.
    const torvel::PresetBrowser::PresetEntry& entryOfRow (int row) const { return browser->getPresetEntries().getReference (browser->getVisiblePresets()[row]); }
};

TEST_F (PresetBrowserUnderTheRealPointer, SearchStarRateLoadAndCloseWithClicksAndKeys)
{
    ASSERT_TRUE (browser->isShowing());
    ASSERT_EQ (browser->getVisiblePresets().size(), 3);

    ASSERT_TRUE (clickAt (browser->searchBox.getScreenBounds().getCentre()));
    // Keys go to whatever has the focus, so typing before this would lose letters.
    ASSERT_TRUE (messagepump::until ([this] { return browser->searchBox.hasKeyboardFocus (true); }));
    ASSERT_TRUE (realpointer::xdotool ({ "type", "--delay", "30", "warm" }));
    ASSERT_TRUE (messagepump::until ([this] { return browser->getVisiblePresets().size() == 1; })) << browser->searchBox.getText();
    EXPECT_EQ (entryOfRow (0).file, warm);
    // Escape has two meanings here: with text in the search field it clears the field and leaves
    // the browser open; at the end of the test, after a click on a row, it closes the browser.
    ASSERT_TRUE (realpointer::xdotool ({ "key", "Escape" }));
    ASSERT_TRUE (messagepump::until ([this] { return browser->getVisiblePresets().size() == 3; })) << "Escape in the search field empties it";
    EXPECT_TRUE (browser->isVisible());
    // Narrows the list to Warm again, so row 0 is the same preset for the star, rating and name
    // clicks below.
    ASSERT_TRUE (realpointer::xdotool ({ "type", "--delay", "30", "warm" }));
    ASSERT_TRUE (messagepump::until ([this] { return browser->getVisiblePresets().size() == 1; }));

    ASSERT_TRUE (clickAt (onRow (0, 14)));
    ASSERT_TRUE (messagepump::until ([this] { return entryOfRow (0).favourite; }));
    // Read without waiting: the favourite must already be saved when its flag shows in the entry.
    const auto favourites = juce::parseXML (data.settingsFolder().getChildFile ("Cantiflora.fav"));
    ASSERT_NE (favourites, nullptr);
    EXPECT_EQ (favourites->getChildElement (0)->getStringAttribute ("path"), "User/Warm.qmp");

    // The third dot's centre.
    ASSERT_TRUE (clickAt (onRow (0, browser->ratingDotsX() + 22)));
    ASSERT_TRUE (messagepump::until ([this] { return torvel::PresetBrowser::readPresetMetadata (warm).rating == 3; }));
    EXPECT_TRUE (processorPath == "(Init)") << "rating does not load";

    ASSERT_TRUE (clickAt (onRow (0, 60)));
    // Only the click on the name changes the owner's path; the star and rating clicks before it
    // left "(Init)" in place.
    ASSERT_TRUE (messagepump::until ([this] { return processorPath == warm.getFullPathName(); }));
    EXPECT_EQ (box.getLabelText(), "Warm");
    controlstest::saveSnapshot (*window, "preset-browser-on-screen.png");

    ASSERT_TRUE (realpointer::xdotool ({ "key", "Escape" }));
    ASSERT_TRUE (messagepump::until ([this] { return ! browser->isVisible(); }));
    EXPECT_TRUE (desktop.boxes.empty());
}

TEST_F (PresetBrowserUnderTheRealPointer, ADragOverTheDotsSetsTheRatingWrittenOnRelease)
{
    const int x0 = browser->ratingDotsX();
    // Reads the file afresh on each call, so it can differ from the rating held in the entry
    // during the drag.
    const auto ratingOnDisk = [this] { return torvel::PresetBrowser::readPresetMetadata (entryOfRow (1).file).rating; };
    const int writtenBeforeTheDrag = ratingOnDisk();
    ASSERT_TRUE (pointAtRow (1, x0 + 2));
    ASSERT_TRUE (realpointer::xdotool ({ "mousedown", "1" }));
    ASSERT_TRUE (messagepump::until ([this] { return entryOfRow (1).rating == 1; }));
    ASSERT_TRUE (realpointer::moveTo (onRow (1, x0 + 30)));
    // This lies beyond the fifth dot, whose centre is at x0 + 42, and still counts as 5.
    ASSERT_TRUE (realpointer::moveTo (onRow (1, x0 + 70)));
    ASSERT_TRUE (messagepump::until ([this] { return entryOfRow (1).rating == 5; }));
    EXPECT_EQ (ratingOnDisk(), writtenBeforeTheDrag) << "written on release only";
    ASSERT_TRUE (realpointer::xdotool ({ "mouseup", "1" }));
    ASSERT_TRUE (messagepump::until ([&] { return ratingOnDisk() == 5; }));
}
} // namespace
