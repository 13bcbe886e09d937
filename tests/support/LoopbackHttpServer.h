#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport
{
/** A tiny HTTP server on 127.0.0.1 and an ephemeral port, for tests that make requests: it never
    listens on any other address. It answers every request the same way, one connection at a time,
    and records the request lines. Started by its constructor, stopped by its destructor (which
    also ends a connection it holds open). */
class LoopbackHttpServer
{
public:
    enum class Behaviour
    {
        /** The status line, the headers and the whole body, then the connection closes. */
        answer,
        /** The headers with the full length, half the body, then nothing until stopped. */
        answerHalfThenStall,
        /** Reads the request and never answers (until stopped or the client goes). */
        neverAnswer
    };

    struct Reply
    {
        int status = 200;
        std::string body;
        /** Sends a Content-Length header; without it the end of the body is the closed connection. */
        bool announceLength = true;
        Behaviour behaviour = Behaviour::answer;
    };

    explicit LoopbackHttpServer (Reply reply);
    ~LoopbackHttpServer();

    /** "http://127.0.0.1:<port>" followed by path. */
    std::string address (const std::string& path) const;
    int requestCount() const { return numRequests.load(); }
    /** The first line of every request so far, e.g. "POST /news/Cantiflora.qmn HTTP/1.1". */
    std::vector<std::string> requestLines() const;
    /** Waits until count requests have arrived; false after giveUpMs. */
    bool waitForRequests (int count, int giveUpMs = 60000) const;

    LoopbackHttpServer (const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator= (const LoopbackHttpServer&) = delete;

private:
    void serve();
    void handle (int connection);
    bool readRequest (int connection);
    bool sendAll (int connection, const std::string& bytes) const;
    void holdUntilStoppedOrClosed (int connection) const;

    const Reply reply;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping { false };
    std::atomic<int> numRequests { 0 };
    mutable std::mutex linesLock;
    std::vector<std::string> lines;
    std::thread thread;
};
} // namespace testsupport
