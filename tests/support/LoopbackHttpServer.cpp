/*
 * Gives tests a canned HTTP reply from one background thread. The constructor binds and listens
 * before it starts that thread, so a client can connect as soon as the object exists. The thread
 * accepts a connection, reads a request up to its blank line, records the first line, then sends
 * or withholds the reply. Waits on sockets are cut into short polls that look at the stopping
 * flag, which is how the destructor gets the thread to end.
 */
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace testsupport
{
namespace
{
constexpr int pollStepMs = 20;

// True also when the peer has closed or the socket has an error, since poll reports those too; the
// recv that follows then tells. False means stopping or a failed poll, and callers give up on
// both.
bool waitReadable (int socket, const std::atomic<bool>& stopping)
{
    while (! stopping.load())
    {
        pollfd entry { socket, POLLIN, 0 };
        if (const auto ready = ::poll (&entry, 1, pollStepMs); ready > 0)
            return true;
        else if (ready < 0)
            return false;
    }
    return false;
}

std::string reasonFor (int status)
{
    return status == 200 ? "OK" : status == 404 ? "Not Found"
                                                : "Status";
}
} // namespace

LoopbackHttpServer::LoopbackHttpServer (Reply replyToGive)
    : reply (std::move (replyToGive))
{
    listener = ::socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in loopback {};
    loopback.sin_family = AF_INET;
    // Port 0 lets the kernel pick a free port; getsockname reads back which one it was.
    loopback.sin_port = 0;
    loopback.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    if (listener < 0 || ::bind (listener, reinterpret_cast<sockaddr*> (&loopback), sizeof (loopback)) != 0 || ::listen (listener, 4) != 0)
        throw std::runtime_error ("cannot listen on 127.0.0.1");

    socklen_t length = sizeof (loopback);
    ::getsockname (listener, reinterpret_cast<sockaddr*> (&loopback), &length);
    port = ntohs (loopback.sin_port);
    thread = std::thread ([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    stopping.store (true);
    // Joined before the listener is closed, because the thread still polls and accepts on that
    // descriptor.
    thread.join();
    ::close (listener);
}

std::string LoopbackHttpServer::address (const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string (port) + path;
}

std::vector<std::string> LoopbackHttpServer::requestLines() const
{
    const std::lock_guard<std::mutex> scope (linesLock);
    return lines;
}

// The count is checked before the time, so requests that have already arrived give true even with
// giveUpMs 0.
bool LoopbackHttpServer::waitForRequests (int count, int giveUpMs) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (giveUpMs);
    while (numRequests.load() < count)
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return true;
}

void LoopbackHttpServer::serve()
{
    while (waitReadable (listener, stopping))
    {
        const int connection = ::accept (listener, nullptr, nullptr);
        if (connection < 0)
            continue;
        handle (connection);
        ::close (connection);
    }
}

void LoopbackHttpServer::handle (int connection)
{
    if (! readRequest (connection))
        return;

    if (reply.behaviour == Behaviour::neverAnswer)
        return holdUntilStoppedOrClosed (connection);

    std::string head = "HTTP/1.1 " + std::to_string (reply.status) + " " + reasonFor (reply.status) + "\r\nContent-Type: text/xml\r\n";
    // A stalled reply announces its length even without announceLength, so that the client knows
    // more is due: a body of 11 bytes is announced as 11 and 5 are sent.
    if (reply.announceLength || reply.behaviour == Behaviour::answerHalfThenStall)
        head += "Content-Length: " + std::to_string (reply.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";

    if (reply.behaviour == Behaviour::answerHalfThenStall)
    {
        if (sendAll (connection, head + reply.body.substr (0, reply.body.size() / 2)))
            holdUntilStoppedOrClosed (connection);
        return;
    }

    sendAll (connection, head + reply.body);
}

bool LoopbackHttpServer::readRequest (int connection)
{
    std::string request;
    std::size_t headerEnd = std::string::npos;
    while (headerEnd == std::string::npos)
    {
        if (! waitReadable (connection, stopping))
            return false;
        char buffer[1024];
        const auto numRead = ::recv (connection, buffer, sizeof (buffer), 0);
        if (numRead <= 0)
            return false;
        request.append (buffer, static_cast<std::size_t> (numRead));
        // Searches all the bytes so far, as the blank line may be split between two reads. Body
        // bytes that came along are ignored.
        headerEnd = request.find ("\r\n\r\n");
    }

    {
        const std::lock_guard<std::mutex> scope (linesLock);
        lines.push_back (request.substr (0, request.find ("\r\n")));
    }
    // Counted after the line is stored, so once waitForRequests (n) returns true, requestLines
    // holds at least n lines.
    numRequests.fetch_add (1);
    return true;
}

bool LoopbackHttpServer::sendAll (int connection, const std::string& bytes) const
{
    std::size_t sent = 0;
    while (sent < bytes.size() && ! stopping.load())
    {
        // Never blocked by a client that stops reading; MSG_NOSIGNAL: a client that went away is
        // no reason to end the test process.
        pollfd entry { connection, POLLOUT, 0 };
        if (::poll (&entry, 1, pollStepMs) <= 0)
            continue;
        const auto numSent = ::send (connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (numSent <= 0)
            return false;
        // send may take only part of the bytes; the next round goes on from here.
        sent += static_cast<std::size_t> (numSent);
    }
    return sent == bytes.size();
}

void LoopbackHttpServer::holdUntilStoppedOrClosed (int connection) const
{
    while (waitReadable (connection, stopping))
    {
        char buffer[256];
        if (::recv (connection, buffer, sizeof (buffer), 0) <= 0)
            return;
    }
}
} // namespace testsupport
