#include "NotificationRequest.h"

#include "../controls/DesktopServices.h"

namespace torvel
{
namespace
{
constexpr int readChunkBytes = 4096;
constexpr int lowestOkStatus = 200;
constexpr int highestOkStatus = 299;

/** The framework loads the transfer library when the first request is made and cannot go on
    without it; a system without it makes no request at all. */
bool canMakeRequests()
{
    static const bool available = [] {
        for (const auto* name : { "libcurl.so", "libcurl.so.4", "libcurl.so.3" })
            if (juce::DynamicLibrary library; library.open (name))
                return true;
        return false;
    }();
    return available;
}
} // namespace

std::optional<juce::MemoryBlock> NotificationRequest::fetch (const juce::String& address, int connectionTimeoutMs, std::size_t maxReplyBytes)
{
    if (! DesktopServices::isWebAddress (address) || ! canMakeRequests())
        return std::nullopt;

    // A POST: the document name travels in the address; the body is empty.
    juce::WebInputStream stream (juce::URL (address), true);
    stream.withConnectionTimeout (connectionTimeoutMs);

    {
        const juce::ScopedLock scope (lock);
        if (cancelled)
            return std::nullopt;
        activeStream = &stream;
    }

    auto reply = stream.connect (nullptr) ? readReply (stream, maxReplyBytes) : std::nullopt;

    {
        const juce::ScopedLock scope (lock);
        activeStream = nullptr;
        if (cancelled)
            return std::nullopt;
    }
    return reply;
}

std::optional<juce::MemoryBlock> NotificationRequest::readReply (juce::WebInputStream& stream, std::size_t maxReplyBytes) const
{
    const auto status = stream.getStatusCode();
    if (status < lowestOkStatus || status > highestOkStatus)
        return std::nullopt;

    // A length announced beyond the cap is refused before anything is read.
    if (const auto announced = stream.getTotalLength(); announced > static_cast<juce::int64> (maxReplyBytes))
        return std::nullopt;

    juce::MemoryBlock reply;
    char chunk[readChunkBytes];
    while (! stream.isExhausted() && ! isCancelled())
    {
        const auto numRead = stream.read (chunk, readChunkBytes);
        if (numRead <= 0)
            break;
        if (reply.getSize() + static_cast<std::size_t> (numRead) > maxReplyBytes)
            return std::nullopt;
        reply.append (chunk, static_cast<std::size_t> (numRead));
    }

    // A transfer that failed or was cut by the time-out part way is no reply.
    if (stream.isError() || isCancelled())
        return std::nullopt;
    return reply;
}

void NotificationRequest::cancel()
{
    const juce::ScopedLock scope (lock);
    cancelled = true;
    if (activeStream != nullptr)
        activeStream->cancel();
}

bool NotificationRequest::isCancelled() const
{
    const juce::ScopedLock scope (lock);
    return cancelled;
}
} // namespace torvel
