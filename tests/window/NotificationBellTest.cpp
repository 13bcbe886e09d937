// The top bar's bell in the plug-in window the factory makes: the badge with the fetcher's unread
// count, the rows the bell's click shows (the fetched notice, or the window's own entry when there
// is nothing or notifications are off, or its warning when the organ plays short for want of a
// thread, or what became of a settings file it could not read), their links through the desktop
// layer, and the about panel that the options menu opens.
#include "controls/DesktopRecorder.h"
#include "controls/MessagePump.h"
#include "controls/MouseEvents.h"
#include "controls/Snapshot.h"
#include "controls/VirtualDisplay.h"
#include "core/CantifloraProcessor.h"
#include "core/KeptFileNotices.h"
#include "core/ProductInfo.h"
#include "core/TestSupport.h"
#include "support/ThreadStarts.h"
#include "window/CantifloraEditor.h"
#include "window/CantifloraPluginWindow.h"
#include "window/CantifloraWindowHalf.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
const juce::String newerDocument = R"(<QuillmooreNews latestVersion="1.3.0" noticeKind="update"/>)";

class NotificationBellTest : public testing::Test
{
protected:
    /** The cache the processor will find (young), then the processor and its editor. */
    void open (const juce::String& cachedDocument)
    {
        ProductInfo info;
        ASSERT_TRUE (juce::File (info.getNotificationsFile()).replaceWithText (cachedDocument));
        processor.reset (createPluginFilter());
        editor.reset (dynamic_cast<CantifloraEditor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
    }

    CantifloraPluginWindow& window() const { return editor->getPluginWindow(); }
    torvel::PluginNotifications& fetcher() const { return editor->getWindowHalf().notifications; }

    static void setNotificationsSwitch (bool on)
    {
        ProductInfo info;
        info.loadGlobalSettings (true);
        info.setGlobalInt (torvel::PluginNotifications::showNotificationsKey, on ? 1 : 0, true);
    }

    /** The bell's click as a user's: it toggles the button and runs its handler. */
    void clickBell() const
    {
        window().notificationsButton.triggerClick();
        messagepump::drain();
    }

    juce::StringArray rowTitles() const
    {
        juce::StringArray titles;
        for (int i = 0; i < window().notificationWindow.getNumRows(); ++i)
            titles.add (window().notificationWindow.getRow (i)->content.getText().upToFirstOccurrenceOf ("\n", false, false));
        return titles;
    }

    controlstest::VirtualDisplay display;
    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::ScopedDataFolder data;
    std::unique_ptr<juce::AudioProcessor> processor;
    std::unique_ptr<CantifloraEditor> editor;
};

TEST_F (NotificationBellTest, TheBadgeCountsTheNoticeUntilTheBellShowsIt)
{
    controlstest::DesktopRecorder desktop;
    open (newerDocument);
    auto& w = window();
    EXPECT_EQ (w.notificationBadge.amount, 1);
    EXPECT_FALSE (w.notificationWindow.isVisible());

    clickBell();
    EXPECT_TRUE (w.notificationWindow.isVisible());
    EXPECT_EQ (rowTitles(), juce::StringArray ("New Version Available: v.1.3.0"));
    EXPECT_EQ (w.notificationBadge.amount, 0);
    EXPECT_EQ (w.notificationBadge.getBounds(), juce::Rectangle<int> (779, 35, 11, 16));
    EXPECT_EQ (fetcher().getUnreadCount(), 0);
    EXPECT_EQ (w.notificationWindow.getPanelArea(), juce::Rectangle<float> (486.5f, 65.5f, 289.0f, 65.0f)) << "under the bell";

    auto& row = *w.notificationWindow.getRow (0);
    row.mouseDown (controlstest::mouseAt (row, { 50.0f, 20.0f }));
    ASSERT_EQ (desktop.openedWebPages.size(), 1);
    EXPECT_TRUE (desktop.openedWebPages[0].startsWith ("https://") && desktop.openedWebPages[0].endsWith ("/account/?source=pni"));

    messagepump::until ([&w] { return w.notificationWindow.getAlpha() >= 1.0f; }, 5000);
    controlstest::saveSnapshot (*editor, "notification-window-in-editor.png");

    w.notificationWindow.mouseDown (controlstest::mouseAt (w.notificationWindow, { 100.0f, 300.0f }));
    EXPECT_FALSE (w.notificationWindow.isVisible());
    messagepump::until ([&w] { return ! w.notificationsButton.getToggleState(); }, 5000);
    EXPECT_FALSE (w.notificationsButton.getToggleState()) << "the bell is lit only while the window shows";
    EXPECT_EQ (w.notificationBadge.amount, 0);
}

TEST_F (NotificationBellTest, WithNothingNewTheBellSaysSoAndOpensNothing)
{
    controlstest::DesktopRecorder desktop;
    open (R"(<QuillmooreNews latestVersion="1.2.1" noticeKind="update"/>)");
    EXPECT_EQ (window().notificationBadge.amount, 0);

    clickBell();
    EXPECT_EQ (rowTitles(), juce::StringArray ("No new notifications"));
    auto& row = *window().notificationWindow.getRow (0);
    EXPECT_EQ (row.link, "#");
    row.mouseDown (controlstest::mouseAt (row, { 50.0f, 20.0f }));
    EXPECT_TRUE (desktop.openedWebPages.isEmpty());
}

TEST_F (NotificationBellTest, SwitchedOffTheBellExplainsItAndTheBadgeKeepsItsCount)
{
    controlstest::DesktopRecorder desktop;
    open (newerDocument);
    ASSERT_EQ (window().notificationBadge.amount, 1);

    // The options menu writes the switch while the window is open.
    setNotificationsSwitch (false);
    clickBell();
    EXPECT_TRUE (window().notificationWindow.isVisible());
    EXPECT_EQ (rowTitles(), juce::StringArray ("Notifications are switched off"));
    EXPECT_EQ (window().notificationBadge.amount, 1);
    EXPECT_EQ (fetcher().getUnreadCount(), 1);

    auto& row = *window().notificationWindow.getRow (0);
    row.mouseDown (controlstest::mouseAt (row, { 50.0f, 20.0f }));
    EXPECT_TRUE (desktop.openedWebPages.isEmpty());
}

TEST_F (NotificationBellTest, AProcessorMadeWhileSwitchedOffShowsNoBadge)
{
    setNotificationsSwitch (false);
    open (newerDocument);
    EXPECT_EQ (window().notificationBadge.amount, 0);
    EXPECT_EQ (fetcher().getNumEntries(), 0);
}

TEST_F (NotificationBellTest, AnOrganThatPlaysShortForWantOfAThreadSaysSoAtTheBellUntilItIsShown)
{
    // A machine out of threads while the organ is made and prepared: its reverb's tail has no
    // thread to run on. Whether the maker's notifications are on or off, the bell says so first.
    for (const bool notificationsOn : { true, false })
    {
        SCOPED_TRACE (notificationsOn ? "notifications on" : "notifications off");
        setNotificationsSwitch (notificationsOn);
        ProductInfo info;
        ASSERT_TRUE (juce::File (info.getNotificationsFile()).replaceWithText (R"(<QuillmooreNews latestVersion="1.2.1" noticeKind="update"/>)"));
        {
            const threadstarts::Refusal refusal (threadstarts::Refused::everyStart);
            processor.reset (createPluginFilter());
            processor->prepareToPlay (48000.0, 512);
            EXPECT_GT (refusal.refused(), 0u);
        }
        auto& organ = dynamic_cast<CantifloraProcessor&> (*processor);
        ASSERT_TRUE (organ.playsWithoutConvolutionTails());
        editor.reset (dynamic_cast<CantifloraEditor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (window().notificationBadge.amount, 1);

        clickBell();
        ASSERT_GT (rowTitles().size(), 0);
        EXPECT_EQ (rowTitles()[0], "Reverb and speakers play short");
        EXPECT_EQ (rowTitles().size(), notificationsOn ? 1 : 2) << rowTitles().joinIntoString (", ");
        EXPECT_EQ (window().notificationBadge.amount, 0);

        // Prepared again, with threads to be had, it plays whole and the bell has nothing to say.
        editor.reset();
        processor->prepareToPlay (48000.0, 512);
        EXPECT_FALSE (organ.playsWithoutConvolutionTails());
        editor.reset (dynamic_cast<CantifloraEditor*> (processor->createEditor()));
        EXPECT_EQ (window().notificationBadge.amount, 0);
        clickBell();
        EXPECT_EQ (rowTitles(), juce::StringArray (notificationsOn ? "No new notifications" : "Notifications are switched off"));
        editor.reset();
        processor.reset();
    }
}

TEST_F (NotificationBellTest, ASettingsFileKeptAsideIsToldByTheBellOnce)
{
    // The product's settings file holds one Latin-1 byte (a samples path): the organ tells it as
    // soon as it reads it; the options writer, which a resize of the window calls, keeps it aside
    // and writes a new one, and the same row says so.
    ProductInfo info;
    const juce::File settings (info.getProductSettingsFile());
    const std::string refused = "<Cantiflora_GLOBAL_SETTINGS CaseSound=\"0\" CustomSamplesPath=\"/samples/Caf\xe9\" MIDIchannel=\"3\"/>";
    ASSERT_TRUE (settings.replaceWithData (refused.data(), refused.size()));
    open (R"(<QuillmooreNews latestVersion="1.2.1" noticeKind="update"/>)");
    EXPECT_EQ (window().notificationBadge.amount, 1) << "told when the organ read it";
    const auto rowText = [this] { return window().notificationWindow.getRow (0)->content.getText().fromFirstOccurrenceOf ("\n", false, false).trimEnd(); };
    clickBell();
    EXPECT_EQ (rowTitles(), juce::StringArray ("Unreadable settings file"));
    EXPECT_EQ (rowText(), "Cantiflora.qms is not valid UTF-8. It is not used, and it is kept aside when a change is saved.");
    window().notificationWindow.setVisible (false);

    dynamic_cast<CantifloraProcessor&> (*processor).saveGlobalOptions();
    ASSERT_TRUE (settings.getSiblingFile ("Cantiflora.qms.unreadable-1").existsAsFile());
    EXPECT_EQ (torvel::KeptFileNotices::countUnseen(), 0) << "the same refusal is not counted again";

    clickBell();
    EXPECT_EQ (rowTitles(), juce::StringArray ("Unreadable settings file")) << "and nothing else to say";
    EXPECT_EQ (rowText(), "Cantiflora.qms is not valid UTF-8. It is kept as Cantiflora.qms.unreadable-1.");
    EXPECT_EQ (window().notificationBadge.amount, 0);
    messagepump::until ([this] { return window().notificationWindow.getAlpha() >= 1.0f; }, 5000);
    controlstest::saveSnapshot (*editor, "notification-window-kept-settings-file.png");

    // The next save finds the new file and keeps nothing more; the bell still lists what it told.
    dynamic_cast<CantifloraProcessor&> (*processor).saveGlobalOptions();
    EXPECT_FALSE (settings.getSiblingFile ("Cantiflora.qms.unreadable-2").exists());
    window().notificationWindow.setVisible (false);
    clickBell();
    EXPECT_EQ (rowTitles(), juce::StringArray ("Unreadable settings file"));
    EXPECT_EQ (window().notificationBadge.amount, 0);
}

/** Something in the settings folder that keeps the options writer from saving, and the one row
    the bell then shows however often it failed. */
struct UnsavedSettingsCase
{
    const char* name;
    /** The file's place, or its lock file's, taken by a folder. */
    bool isLockFileTaken;
    const char* title;
    const char* text;
};

/** Prints a case by its name (GoogleTest finds this beside the type). */
void PrintTo (const UnsavedSettingsCase& c, std::ostream* os)
{
    *os << c.name;
}

class NotificationBellUnsavedSettings : public NotificationBellTest, public testing::WithParamInterface<UnsavedSettingsCase>
{
};

TEST_P (NotificationBellUnsavedSettings, TheBellTellsItOnce)
{
    const juce::File settings (ProductInfo().getProductSettingsFile());
    const auto taken = GetParam().isLockFileTaken ? settings.getSiblingFile (".torvel-Cantiflora.qms.lock") : settings;
    ASSERT_TRUE (taken.getChildFile ("notes").create().wasOk());
    open ({});
    auto& organ = dynamic_cast<CantifloraProcessor&> (*processor);

    organ.saveGlobalOptions();
    organ.saveGlobalOptions();
    EXPECT_TRUE (messagepump::until ([this] { return window().notificationBadge.amount == 1; }, 5000)) << "the badge counts it once";
    clickBell();
    EXPECT_EQ (rowTitles(), juce::StringArray (GetParam().title));
    EXPECT_EQ (window().notificationWindow.getRow (0)->content.getText().fromFirstOccurrenceOf ("\n", false, false).trimEnd(), GetParam().text);
    EXPECT_TRUE (taken.getChildFile ("notes").existsAsFile()) << "left as it is";
    messagepump::until ([this] { return window().notificationWindow.getAlpha() >= 1.0f; }, 5000);
    controlstest::saveSnapshot (*editor, "notification-window-unsaved-settings-" + juce::String (GetParam().name).toLowerCase() + ".png");
}

INSTANTIATE_TEST_SUITE_P (
    Places,
    NotificationBellUnsavedSettings,
    testing::Values (UnsavedSettingsCase { "FolderInTheFilesPlace", false, "Unreadable settings file", "Cantiflora.qms is a folder. It is left as it is, and your change could not be saved." },
                     UnsavedSettingsCase { "FolderInTheLockFilesPlace",
                                           true,
                                           "Settings file not saved",
                                           "Cantiflora.qms was not saved: its lock file cannot be made. Your change waits for the next save." }),
    [] (const testing::TestParamInfo<UnsavedSettingsCase>& param) { return std::string (param.param.name); });

TEST_F (NotificationBellTest, TheAboutPanelOpensOverTheWindowAndClosesOnAClick)
{
    open ({});
    auto& about = window().aboutWindow;
    EXPECT_EQ (about.getBounds(), juce::Rectangle<int> (0, 0, 900, 626));
    EXPECT_FALSE (about.isVisible());

    about.showAbout (1);
    EXPECT_TRUE (about.isVisible());
    messagepump::until ([&about] { return about.getAlpha() >= 1.0f; }, 5000);
    controlstest::saveSnapshot (*editor, "about-window-in-editor.png");

    about.mouseDown (controlstest::mouseAt (about, { 100.0f, 100.0f }));
    EXPECT_FALSE (about.isVisible());
}
} // namespace
