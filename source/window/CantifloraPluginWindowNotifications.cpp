// The top bar's bell: the notifications window it opens and the badge with the unread count. The
// window's own warnings come first, whether the maker's notifications are on or off: the organ's
// reverb and speakers playing short, and what became of a settings or MIDI-learn file that could
// not be read (KeptFileNotices). The badge counts each until the bell has shown it.
#include "CantifloraPluginWindow.h"

#include "../core/CantifloraProcessor.h"
#include "../core/KeptFileNotices.h"
#include "../core/ScrambledText.h"
#include "CantifloraEditor.h"
#include "CantifloraWindowHalf.h"

namespace
{
constexpr int badgeWidth = 11;
constexpr int badgeHeight = 16;

struct OwnEntry
{
    juce::String title;
    juce::String text;
};

const OwnEntry& switchedOffEntry()
{
    static constexpr torvel::ScrambledText title ("Notifications are switched off");
    static constexpr torvel::ScrambledText text ("Switch them on again in the options menu.");
    static const OwnEntry entry { title.text(), text.text() };
    return entry;
}

const OwnEntry& shortTailsEntry()
{
    static constexpr torvel::ScrambledText title ("Reverb and speakers play short");
    static constexpr torvel::ScrambledText text ("No thread could be started for the end of their sound, so it is left out. Switch the organ off and on again to try once more.");
    static const OwnEntry entry { title.text(), text.text() };
    return entry;
}

const OwnEntry& nothingNewEntry()
{
    static constexpr torvel::ScrambledText title ("No new notifications");
    static constexpr torvel::ScrambledText text ("You are up to date.");
    static const OwnEntry entry { title.text(), text.text() };
    return entry;
}
} // namespace

void CantifloraPluginWindow::showNotificationList()
{
    auto& fetcher = editor.getWindowHalf().notifications;
    const auto addOwnEntry = [this] (const OwnEntry& entry) {
        notificationWindow.addNotification (entry.title, entry.text, "#", torvel::NotificationDocument::ownEntryKind());
    };

    notificationWindow.clearNotifications();
    const bool hasShortTails = processor.playsWithoutConvolutionTails();
    if (hasShortTails)
        addOwnEntry (shortTailsEntry());
    isWarningSeen = true;
    const auto keptFiles = torvel::KeptFileNotices::getAll();
    for (const auto& notice : keptFiles)
        addOwnEntry ({ notice.title, notice.text });
    torvel::KeptFileNotices::markAllSeen();
    const bool hasWarning = hasShortTails || ! keptFiles.empty();
    productInfo.loadGlobalSettings (true);
    if (! productInfo.getGlobalBool (torvel::PluginNotifications::showNotificationsKey, true))
    {
        // The badge keeps the notice's count: nothing of it was shown.
        addOwnEntry (switchedOffEntry());
        notificationWindow.showPanel (1);
        notificationBadge.amount = unreadCount();
        notificationBadge.repaint();
        return;
    }

    const auto entries = fetcher.getCurrentEntries();
    for (const auto& entry : *entries)
        notificationWindow.addNotification (entry.title, entry.text, entry.link, entry.kind);
    if (entries->empty() && ! hasWarning)
        addOwnEntry (nothingNewEntry());
    notificationWindow.showPanel (1);

    notificationBadge.setSize (badgeWidth, badgeHeight);
    notificationBadge.amount = 0;
    notificationBadge.repaint();
    fetcher.resetUnreadCount();
}

void CantifloraPluginWindow::refreshNotificationBell()
{
    notificationsButton.setToggleState (notificationWindow.isVisible(), juce::dontSendNotification);

    // A fetch that ends while the window is open shows its count at once.
    const auto unread = unreadCount();
    if (unread != notificationBadge.amount)
    {
        notificationBadge.amount = unread;
        notificationBadge.repaint();
    }
}

bool CantifloraPluginWindow::hasUnseenWarning() const
{
    return ! isWarningSeen && processor.playsWithoutConvolutionTails();
}

int CantifloraPluginWindow::unreadCount() const
{
    return editor.getWindowHalf().notifications.getUnreadCount() + (hasUnseenWarning() ? 1 : 0) + torvel::KeptFileNotices::countUnseen();
}
