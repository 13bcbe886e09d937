// The preset box's popup menu on the (virtual) display: run under xvfb-run.
#include "controls/ComboboxSubmenu.h"

#include "DesktopRecorder.h"
#include "KeyboardTestSupport.h"
#include "MessagePump.h"
#include "OnScreenMenu.h"
#include "PresetTreeSupport.h"
#include "Snapshot.h"
#include "TestWindow.h"
#include "VirtualDisplay.h"
#include "core/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Member order matters, since destruction runs in reverse: the display is set up before JUCE
// starts and outlasts it, and the box goes before the window that holds it.
struct PresetBoxOnScreen : testing::Test
{
    controlstest::VirtualDisplay display;
    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::ScopedDataFolder data;
    controlstest::DesktopRecorder desktop;
    controlstest::TestWindow window;
    torvel::ComboboxSubmenu box;

    PresetBoxOnScreen()
    {
        // The files must be there before rebuildMenu below reads the folder into the menu.
        controlstest::makeFiles (data.presetRoot(), { "Factory/(Init).qmp", "User/x.qmp" });
        window.addAndMakeVisible (box);
        box.setBounds (300, 35, 202, 25);
        box.rebuildMenu (false);
    }

    ~PresetBoxOnScreen() override
    {
        // This body runs while the box still exists. Draining here lets the dismissed menu deliver
        // what it has queued before the members are destroyed.
        juce::PopupMenu::dismissAllActiveMenus();
        messagepump::drain();
    }

    // Calls the handler directly with a point near the middle of the 202 by 25 box; the menu opens
    // later, so callers wait for it.
    void click() { box.mouseDown (controlstest::mouseAt (box, { 100.0f, 12.0f })); }

    // Dereferences the open menu without a check, so a test must first have seen waitUntilOpen
    // succeed.
    static void key (int keyCode) { onscreenmenu::open()->keyPressed (juce::KeyPress (keyCode)); }
};

TEST_F (PresetBoxOnScreen, AClickOpensTheMenuWhoseLastItemRevealsThePresetFolder)
{
    click();
    ASSERT_TRUE (onscreenmenu::waitUntilOpen());
    EXPECT_TRUE (onscreenmenu::open()->isOnDesktop());
    EXPECT_GE (onscreenmenu::open()->getWidth(), box.getWidth());
    controlstest::saveSnapshot (*onscreenmenu::open(), "preset-menu.png");

    key (juce::KeyPress::upKey); // from the top, up wraps to the last item
    key (juce::KeyPress::returnKey);
    ASSERT_TRUE (messagepump::until ([&] { return ! desktop.openedFolders.empty(); }));
    EXPECT_EQ (desktop.openedFolders[0], data.presetRoot());
    // Still -1, as with nothing chosen: the folder item is an action and does not become the
    // selection.
    EXPECT_EQ (box.getSelectedItemId(), -1);
}

TEST_F (PresetBoxOnScreen, EscapeDismissesTheMenuWithoutAChoice)
{
    box.setText ("Init", false, false);
    click();
    ASSERT_TRUE (onscreenmenu::waitUntilOpen());
    key (juce::KeyPress::escapeKey);
    ASSERT_TRUE (messagepump::until ([] { return onscreenmenu::open() == nullptr; }));
    // A result could still be queued once the menu is gone; delivering it first gives the
    // unchanged label below its meaning.
    messagepump::drain();
    EXPECT_EQ (box.getLabelText(), "Init");
    EXPECT_TRUE (desktop.openedFolders.empty());
}

TEST_F (PresetBoxOnScreen, AClickHandlerReplacesTheMenu)
{
    int clicks = 0;
    box.onClick = [&clicks] { ++clicks; };
    click();
    // Gives a menu the chance to appear, so that finding none open afterwards proves something.
    messagepump::drain();
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (onscreenmenu::open(), nullptr);
}
} // namespace
