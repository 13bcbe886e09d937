#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace torvel
{
/** One notification: what the notifications window shows of it and the link it opens. */
struct Notification
{
    juce::String title;
    juce::String text;
    /** A web address opened when the entry is clicked; empty or "#" for none. */
    juce::String link;
    /** A free word that selects the entry's icon. */
    juce::String kind;
};

/** The maker's notification document: one element whose tag names it, with the newest version of
    the product and the kind of notice as attributes; everything else in it is ignored. Any thread. */
class NotificationDocument
{
public:
    /** What a document says to this version of the product. */
    struct Reading
    {
        std::vector<Notification> entries;
        /** The notice is of the kind the badge counts as unread. */
        bool isNewNotice = false;
    };

    /** True when document is a notification document (its tag compared ignoring case). */
    static bool isNotificationDocument (const juce::XmlElement* document);

    /** Reads document (null for none) against productVersion: one notice when it names a newer
        version, none otherwise or when it is no notification document. */
    static Reading read (const juce::XmlElement* document, const juce::String& productVersion);

    /** True when version is newer than current: both split at ".", the shorter padded with "0"
        parts, compared part by part as integers (getIntValue); equal lists are not newer. */
    static bool isNewerVersion (const juce::String& version, const juce::String& current);

    /** The words a notification's kind is tested for (ignoring case) to choose its icon: a new
        version to download, and the window's own entries when there is nothing from the maker. */
    static const juce::String& downloadKind();
    static const juce::String& ownEntryKind();
};
} // namespace torvel
