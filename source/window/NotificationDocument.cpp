/*
 * Turns a parsed XML document into at most one notice for the user. The tag is checked first, then
 * the document's version is compared with the product's, and only a newer one yields an entry. The
 * comparison uses the raw version text, while the title gets a shortened, filtered copy. The fixed
 * words are built on first use and shared from then on.
 */
#include "NotificationDocument.h"

#include "../core/ScrambledText.h"

namespace torvel
{
namespace
{
// The server's version text goes into a title: only its first characters, without line breaks or
// other control characters, so that a strange reply cannot reshape the window.
constexpr int maxShownVersionLength = 24;

// The function-local static is initialised once, even when several threads arrive together, so the
// returned reference stays valid for later calls. The other word functions work the same way.
const juce::String& documentTag()
{
    static constexpr ScrambledText scrambled ("QuillmooreNews");
    static const juce::String text = scrambled.text();
    return text;
}

const juce::String& versionAttribute()
{
    static constexpr ScrambledText scrambled ("latestVersion");
    static const juce::String text = scrambled.text();
    return text;
}

const juce::String& kindAttribute()
{
    static constexpr ScrambledText scrambled ("noticeKind");
    static const juce::String text = scrambled.text();
    return text;
}

const juce::String& accountPage()
{
    static constexpr ScrambledText scrambled ("https://quillmoore.example/account/?source=pni");
    static const juce::String text = scrambled.text();
    return text;
}

juce::String shownVersion (const juce::String& version)
{
    juce::String shown;
    for (const auto character : version)
    {
        // Counts only the characters kept, so dropped control characters do not use up the limit.
        if (shown.length() >= maxShownVersionLength)
            break;
        if (character >= ' ' && character != 0x7f)
            shown += juce::String::charToString (character);
    }
    return shown;
}

// "1.10.2" becomes "1", "10" and "2"; an empty text gives no parts at all.
juce::StringArray versionParts (const juce::String& version)
{
    return juce::StringArray::fromTokens (version, ".", {});
}
} // namespace

const juce::String& NotificationDocument::downloadKind()
{
    static constexpr ScrambledText scrambled ("update");
    static const juce::String text = scrambled.text();
    return text;
}

const juce::String& NotificationDocument::ownEntryKind()
{
    static constexpr ScrambledText scrambled ("nonews");
    static const juce::String text = scrambled.text();
    return text;
}

bool NotificationDocument::isNotificationDocument (const juce::XmlElement* document)
{
    return document != nullptr && document->getTagName().equalsIgnoreCase (documentTag());
}

bool NotificationDocument::isNewerVersion (const juce::String& version, const juce::String& current)
{
    auto offered = versionParts (version);
    auto own = versionParts (current);
    // Padding makes "1.2" equal to "1.2.0" and keeps the index below within both lists.
    while (offered.size() < own.size())
        offered.add ("0");
    while (own.size() < offered.size())
        own.add ("0");

    // The first differing part decides. As integers, "1.10" is newer than "1.9", which a text
    // comparison would get wrong.
    for (int i = 0; i < offered.size(); ++i)
        if (const auto part = offered[i].getIntValue(), ownPart = own[i].getIntValue(); part != ownPart)
            return part > ownPart;

    return false;
}

NotificationDocument::Reading NotificationDocument::read (const juce::XmlElement* document, const juce::String& productVersion)
{
    Reading reading;
    // Also catches a null document, so it must come before the attribute reads.
    if (! isNotificationDocument (document))
        return reading;

    // A missing attribute reads as empty text, which the comparison pads to zeros, so it is not
    // newer than any ordinary version.
    const auto version = document->getStringAttribute (versionAttribute());
    const auto kind = document->getStringAttribute (kindAttribute());
    if (! isNewerVersion (version, productVersion))
        return reading;

    // The link is the fixed account page, not an address taken from the document; the kind is
    // passed on unchanged for the icon choice.
    reading.entries.push_back ({ "New Version Available: v." + shownVersion (version),
                                 "Log in to your account to download the new version.",
                                 accountPage(),
                                 kind });
    // Case-sensitive, as the server writes it.
    reading.isNewNotice = kind.contains (downloadKind());
    return reading;
}
} // namespace torvel
