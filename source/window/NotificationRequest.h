#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace torvel
{
/** One POST request to the maker's notification server, made on the calling (fetch) thread, that
    another thread can cut short. Only http and https addresses are asked; a reply counts only when
    its status is 2xx, it arrived whole and it is no longer than the cap. Follows redirects the way
    the framework's web stream does (http and https only). */
class NotificationRequest
{
public:
    NotificationRequest() = default;

    /** Sends the request and reads the reply; blocks the calling thread until the reply is read,
        the connection time-out passes, or cancel is called. Nothing when the reply does not count
        or the request was cancelled (before or during the call). */
    std::optional<juce::MemoryBlock> fetch (const juce::String& address, int connectionTimeoutMs, std::size_t maxReplyBytes);

    /** Cuts a running fetch short and makes later ones return at once. A fetch that is waiting
        for the server returns within one step of the transfer (about a second at most). Any
        thread. */
    void cancel();

private:
    bool isCancelled() const;
    std::optional<juce::MemoryBlock> readReply (juce::WebInputStream& stream, std::size_t maxReplyBytes) const;

    juce::CriticalSection lock;
    juce::WebInputStream* activeStream = nullptr;
    bool cancelled = false;

    JUCE_DECLARE_NON_COPYABLE (NotificationRequest)
};
} // namespace torvel
