// The top bar's link menu: a click on the logo and product name shows the maker's pages, each with
// its icon, and a picked page opens through the desktop's web browser.
#include "WindowMenuSupport.h"
#include "WindowTestSupport.h"

#include "controls/DesktopRecorder.h"
#include "controls/OnScreenMenu.h"
#include "controls/Snapshot.h"

namespace
{
class PluginWindowLinks : public windowtest::PluginWindowTest
{
protected:
    controlstest::DesktopRecorder desktop;
};

TEST_F (PluginWindowLinks, TheMenuHoldsTheSixPagesWithIconsAndOpensEachOnTheExampleDomain)
{
    open();
    auto& w = window();
    // Built again and again, the menu holds one set of items.
    w.initTopBar();
    w.initTopBar();
    w.initUI();
    const juce::StringArray expected { "www.example.com", "--", "Join our Discord server", "Follow us on Instagram", "Follow us on Bluesky", "Follow us on Facebook", "Watch us on Youtube" };
    EXPECT_EQ (windowtest::itemTexts (w.linkMenu), expected);

    for (juce::PopupMenu::MenuItemIterator it (w.linkMenu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            continue;
        EXPECT_TRUE (item.isEnabled) << item.text;
        ASSERT_NE (item.image, nullptr) << item.text;
        EXPECT_GT (item.image->getDrawableBounds().getWidth(), 0.0f) << item.text;
        ASSERT_TRUE (item.action != nullptr) << item.text;
        item.action();
    }
    ASSERT_EQ (desktop.openedWebPages.size(), 6);
    for (const auto& address : desktop.openedWebPages)
    {
        EXPECT_TRUE (torvel::DesktopServices::isWebAddress (address)) << address;
        EXPECT_TRUE (address.startsWith ("https://www.example.com/")) << address;
    }
    juce::StringArray distinct (desktop.openedWebPages);
    distinct.removeDuplicates (false);
    EXPECT_EQ (distinct.size(), 6);
}

/** Runs alone: a test program beside it that opens a window takes the X input focus, and JUCE
    then closes this one's menu. */
using PluginWindowLinksOnScreen = PluginWindowLinks;

TEST_F (PluginWindowLinksOnScreen, AClickOnTheLinkAreaShowsTheMenu)
{
    open();
    editor->addToDesktop (0);
    editor->setVisible (true);
    messagepump::drain();
    EXPECT_EQ (window().linkArea.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    window().linkArea.triggerClick();
    ASSERT_TRUE (onscreenmenu::waitUntilOpen()) << "a menu was shown";
    auto* menu = onscreenmenu::open();
    // Below the link area, one row of 24 pixels per page.
    EXPECT_GE (menu->getScreenBounds().getY(), window().linkArea.getScreenBounds().getBottom() - 1);
    EXPECT_GE (menu->getHeight(), 6 * 24);
    controlstest::saveSnapshot (*menu, "top-bar-link-menu.png");
    onscreenmenu::dismissAll();
    messagepump::drain();
    controlstest::saveSnapshot (*editor, "top-bar.png");
}
} // namespace
