#pragma once

#include "../core/ProductInfo.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace torvel
{
/** Fetches the maker's notifications on its own thread. No request is ever made unless a server
    address has been configured; none is configured by default. */
class PluginNotifications : private juce::Thread
{
public:
    explicit PluginNotifications (const juce::String& requestText);
    ~PluginNotifications() override;

    /** Starts the check once; does nothing while the fetch thread runs. Message thread. */
    void start();

    /** The configured server address; empty means notifications are never fetched. */
    juce::String serverAddress() const;

    /** How many fetched notices the user has not seen yet. Any thread. */
    int getUnreadCount() const noexcept { return unreadCount.load(); }
    /** Marks every notice as seen. Any thread. */
    void resetUnreadCount() noexcept { unreadCount.store (0); }

private:
    void run() override;

    const juce::String request;
    ProductInfo productInfo;
    juce::Random random;
    juce::CriticalSection entriesLock;
    juce::StringArray entries;
    std::atomic<int> unreadCount { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginNotifications)
};
} // namespace torvel
