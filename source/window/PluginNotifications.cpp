#include "PluginNotifications.h"

#include "../controls/DesktopServices.h"
#include "../core/CantifloraState.h"
#include "../core/GuardedXmlReader.h"
#include "../core/OutsideText.h"

namespace torvel
{
PluginNotifications::PluginNotifications (const juce::String& name)
    : juce::Thread ("QuillmoorePN")
    , documentName (name)
    , productInfo ("Cantiflora", "Quillmoore")
{
    setEntries ({});
}

PluginNotifications::~PluginNotifications()
{
    // The request is cut short, so the thread ends within one step of its transfer instead of
    // after the connection time-out (a host unloading the plug-in must not hang). It is never
    // killed: that would leave the transfer's locks and memory behind.
    signalThreadShouldExit();
    request.cancel();
    stopThread (-1);
}

juce::String PluginNotifications::requestAddressFor (const juce::String& baseAddress) const
{
    const auto base = baseAddress.trim();
    if (! DesktopServices::isWebAddress (base))
        return {};

    return (base.endsWithChar ('/') ? base : base + "/") + documentName + ".qmn";
}

void PluginNotifications::start()
{
    if (isThreadRunning())
        return;

    setEntries ({});
    productInfo.loadGlobalSettings (true);
    productInfo.loadProductSettings (true);
    if (! productInfo.getGlobalBool (showNotificationsKey, true))
        return;

    cacheFile = juce::File (productInfo.getNotificationsFile());
    if (cacheFile.existsAsFile())
    {
        const auto age = juce::Time::getCurrentTime() - cacheFile.getLastModificationTime();
        if (age <= juce::RelativeTime::hours (maxCacheAgeHours))
            showNotifications();
    }
    else
    {
        cacheFile.create();
    }

    requestAddress = requestAddressFor (productInfo.getGlobalString (serverAddressKey, {}));
    // Without a thread the cached notice stays; the next load of the plug-in asks again.
    if (requestAddress.isNotEmpty() && ! startThread())
        juce::Logger::writeToLog ("Cantiflora: no thread could be started to ask for notifications");
}

void PluginNotifications::run()
{
    const auto reply = request.fetch (requestAddress, connectionTimeoutMs, GuardedXmlReader::notificationDocument.maxBytes);
    if (threadShouldExit() || ! reply.has_value())
        return;

    // A server reports its failures as text containing "error"; such a reply keeps the cache, and
    // so does one that is not UTF-8, which no notification document is.
    const auto text = OutsideText::fromUtf8 (static_cast<const char*> (reply->getData()), reply->getSize());
    if (! text.has_value() || text->containsIgnoreCase ("error"))
        return;

    const auto document = GuardedXmlReader::parse (reply->getData(), reply->getSize(), GuardedXmlReader::notificationDocument);
    if (! NotificationDocument::isNotificationDocument (document.get()) || threadShouldExit())
        return;

    if (replaceCache (*reply))
        showNotifications();
}

bool PluginNotifications::replaceCache (const juce::MemoryBlock& reply) const
{
    // Written beside the cache and renamed over it, so a reader never sees half a document.
    juce::TemporaryFile temporary (cacheFile, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream stream (temporary.getFile());
        if (! stream.openedOk() || ! stream.write (reply.getData(), reply.getSize()))
            return false;
        stream.flush();
        if (stream.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

void PluginNotifications::showNotifications()
{
    const auto document = GuardedXmlReader::readFile (cacheFile, GuardedXmlReader::notificationDocument);
    auto reading = NotificationDocument::read (document.get(), CantifloraState::version);
    if (threadShouldExit())
        return;

    unreadCount.store (reading.isNewNotice ? 1 : 0);
    setEntries (std::move (reading.entries));
}

void PluginNotifications::setEntries (Entries entries)
{
    std::shared_ptr<const Entries> published = std::make_shared<const Entries> (std::move (entries));
    {
        const juce::ScopedLock scope (entriesLock);
        std::swap (currentEntries, published);
    }
    // The list replaced goes here, outside the lock, unless a reader still holds it.
}

int PluginNotifications::getNumEntries() const
{
    const juce::ScopedLock scope (entriesLock);
    return currentEntries != nullptr ? static_cast<int> (currentEntries->size()) : 0;
}

std::shared_ptr<const PluginNotifications::Entries> PluginNotifications::getCurrentEntries() const
{
    const juce::ScopedLock scope (entriesLock);
    return currentEntries;
}
} // namespace torvel
