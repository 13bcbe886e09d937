#pragma once

#include "../core/ProductInfo.h"
#include "NotificationDocument.h"
#include "NotificationRequest.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

namespace torvel
{
/** The product's notifications from the maker's server: at start, a cached reply not older than
    36 hours is shown at once; then one POST request on the fetch thread "QuillmoorePN" asks for
    the newest document, and a good reply replaces the cache and is shown.

    The server's base address is the shared setting serverAddressKey, empty by default: without an
    http or https address no request is ever made (a young cache is still shown). A reply replaces
    the cache only when its status is 2xx, it is no longer than the cap, contains no "error" in any
    letter case and is a notification document; the cache is written to a temporary file that is
    then renamed over it.

    Lists are published whole and never changed after, so a reader that took the current list
    keeps a valid one. The unread count is atomic. The destructor cuts a pending request short
    instead of waiting for its time-out. */
class PluginNotifications : private juce::Thread
{
public:
    using Notification = torvel::Notification;
    using Entries = std::vector<Notification>;

    /** documentName names the requested document: the address is the server's base address
        followed by it and ".qmn". */
    explicit PluginNotifications (const juce::String& documentName);
    ~PluginNotifications() override;

    /** Shared setting: the server's base address ("" by default: never ask). */
    static constexpr const char* serverAddressKey = "QM-NotificationServer";
    /** Shared setting: whether notifications are checked and shown at all (default true). */
    static constexpr const char* showNotificationsKey = "QM-pn1";
    static constexpr int connectionTimeoutMs = 5000;
    static constexpr int maxCacheAgeHours = 36;

    /** Publishes an empty list, then, when notifications are switched on: shows a young cache,
        creates a missing cache file and starts the fetch when an address is set. Does nothing
        while a fetch runs. Message thread. */
    void start();

    /** True while the fetch thread runs. */
    bool isFetching() const { return isThreadRunning(); }

    /** Reads the cache file and publishes what it says; sets the unread count. */
    void showNotifications();

    /** Makes entries the current list. Any thread. */
    void setEntries (Entries entries);
    /** The number of entries in the current list. Any thread. */
    int getNumEntries() const;
    /** The current list; it never changes, also after a newer one is published. Any thread. */
    std::shared_ptr<const Entries> getCurrentEntries() const;

    /** 1 when the shown document carries a new notice, else 0. Any thread. */
    int getUnreadCount() const noexcept { return unreadCount.load(); }
    /** Marks the notice as seen. Any thread. */
    void resetUnreadCount() noexcept { unreadCount.store (0); }

    /** The request address for a base address: "" unless it is an http or https address. */
    juce::String requestAddressFor (const juce::String& baseAddress) const;

private:
    void run() override;
    bool replaceCache (const juce::MemoryBlock& reply) const;

    const juce::String documentName;
    ProductInfo productInfo;
    juce::File cacheFile;
    juce::String requestAddress;
    NotificationRequest request;

    mutable juce::CriticalSection entriesLock;
    std::shared_ptr<const Entries> currentEntries;
    std::atomic<int> unreadCount { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginNotifications)
};
} // namespace torvel
