// The bell and the about panel on the display, clicked by its real pointer (xdotool): the bell
// opens the notifications window, a click on the dimmed window closes it, and a click closes the
// about panel. ctest runs these alone.
#include "WindowTestSupport.h"

#include "controls/RealPointer.h"

namespace
{
class NotificationsUnderTheRealPointer : public windowtest::PluginWindowTest
{
protected:
    void show() { showOnDisplay ({ 900, 300 }); }

    void clickAt (juce::Point<int> windowPosition)
    {
        ASSERT_TRUE (realpointer::moveTo (window().localPointToGlobal (windowPosition)));
        ASSERT_TRUE (realpointer::click (1));
    }
};

TEST_F (NotificationsUnderTheRealPointer, TheBellOpensTheListAndAClickBesideItClosesIt)
{
    show();
    auto& w = window();
    clickAt (w.notificationsButton.getBounds().getCentre());
    ASSERT_TRUE (messagepump::until ([&w] { return w.notificationWindow.isVisible(); }, 5000));
    EXPECT_EQ (w.notificationWindow.getNumRows(), 1);
    EXPECT_TRUE (messagepump::until ([&w] { return w.notificationsButton.getToggleState(); }, 5000));

    clickAt ({ 200, 400 });
    EXPECT_TRUE (messagepump::until ([&w] { return ! w.notificationWindow.isVisible(); }, 5000));
    EXPECT_TRUE (messagepump::until ([&w] { return ! w.notificationsButton.getToggleState(); }, 5000));
}

TEST_F (NotificationsUnderTheRealPointer, TheAboutPanelClosesOnAClick)
{
    show();
    auto& about = window().aboutWindow;
    about.showAbout (1);
    ASSERT_TRUE (messagepump::until ([&about] { return about.getAlpha() >= 1.0f; }, 5000));

    clickAt ({ 450, 450 });
    EXPECT_TRUE (messagepump::until ([&about] { return ! about.isVisible(); }, 5000));
}
} // namespace
