// The notification fetcher against a server of the test's own on 127.0.0.1: which replies may
// replace the cache, the cache's age rule, the settings that keep it from asking at all, and a
// processor destroyed while its request is pending.
#include "window/PluginNotifications.h"
#include "core/CantifloraProcessor.h"
#include "core/ProductInfo.h"
#include "core/TestSupport.h"
#include "support/LoopbackHttpServer.h"
#include "support/SettingsSaveWatch.h"

#include <gtest/gtest.h>

// These tests run the fetcher against real files and a real local socket. A test writes the shared
// settings and perhaps a cache file into its data folder, starts a fetcher that is given only a
// document name, and then compares the cache's bytes, the published entries, the unread count and
// the requests the server saw. Settings and cache must be in place before start(), because start()
// acts on them at once. Where a reply matters, fetchOnce waits for the fetch to end; elsewhere the
// checks follow start() directly.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
using testsupport::LoopbackHttpServer;
using Behaviour = LoopbackHttpServer::Behaviour;

// The closing line break belongs to the document, so comparing it with the cache shows that the
// reply is stored byte for byte.
const std::string newerDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<QuillmooreNews latestVersion="1.3.0" noticeKind="update"/>
)";
const std::string olderDocument = R"(<QuillmooreNews latestVersion="1.1" noticeKind="update"/>)";
constexpr const char* documentName = "Cantiflora";

class PluginNotificationsTest : public testing::Test
{
protected:
    juce::File cacheFile() const { return juce::File (ProductInfo().getNotificationsFile()); }

    void setSharedSetting (const char* key, const juce::String& value) const
    {
        // The fetcher is never handed this object, so a setting reaches it only through what is
        // stored here.
        ProductInfo info;
        info.loadGlobalSettings (true);
        info.setGlobalString (key, value, true);
    }

    void useServer (const LoopbackHttpServer& server) const
    {
        // The fetcher appends the document's file name to this address: "/news/" becomes
        // "/news/Cantiflora.qmn" in the request line.
        setSharedSetting (torvel::PluginNotifications::serverAddressKey, server.address ("/news/"));
    }

    void writeCache (const std::string& content, double ageHours) const
    {
        const auto file = cacheFile();
        ASSERT_TRUE (file.replaceWithText (content));
        // The age is set after the write, since writing would renew the modification time. A
        // failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_TRUE (file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (ageHours)));
    }

    std::string cacheContent() const { return cacheFile().loadFileAsString().toStdString(); }

    /** Starts the fetch and waits until it has ended. */
    static void fetchOnce (torvel::PluginNotifications& fetcher)
    {
        fetcher.start();
        // At most 12000 rounds of 5 ms, so about a minute at the least before a hanging fetch
        // fails the test.
        for (int wait = 0; wait < 60000 && fetcher.isFetching(); wait += 5)
            juce::Thread::sleep (5);
        ASSERT_FALSE (fetcher.isFetching());
    }

    // As a member of the fixture the folder is made anew for each test and outlives the fetchers
    // and servers local to the test's body.
    testsupport::ScopedDataFolder data;
};

TEST_F (PluginNotificationsTest, AGoodDocumentReplacesTheCacheByARenameAndIsShown)
{
    LoopbackHttpServer server ({ 200, newerDocument });
    useServer (server);
    writeCache (olderDocument, 1.0);
    // The watch starts after writeCache, so that the one save counted below is the fetcher's own.
    testsupport::SettingsSaveWatch saves (cacheFile().getParentDirectory().getFullPathName().toStdString(), "Cantiflora.qmn");
    ASSERT_TRUE (saves.isValid());

    torvel::PluginNotifications fetcher (documentName);
    fetchOnce (fetcher);

    ASSERT_EQ (server.requestLines(), std::vector<std::string> { "POST /news/Cantiflora.qmn HTTP/1.1" });
    EXPECT_EQ (cacheContent(), newerDocument);
    EXPECT_EQ (saves.takeSaveCount(), 1) << "written beside the cache and renamed over it";
    EXPECT_EQ (cacheFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "no temporary file left";

    const auto entries = fetcher.getCurrentEntries();
    // An ASSERT, because the lines below index the first entry.
    ASSERT_EQ (entries->size(), 1u);
    EXPECT_EQ ((*entries)[0].title, "New Version Available: v.1.3.0");
    EXPECT_EQ ((*entries)[0].text, "Log in to your account to download the new version.");
    EXPECT_TRUE ((*entries)[0].link.startsWith ("https://"));
    EXPECT_TRUE ((*entries)[0].link.endsWith ("/account/?source=pni"));
    EXPECT_EQ (fetcher.getUnreadCount(), 1);
}

struct RefusedReply
{
    // Also the source of the test's name, so it must stay unique once all but letters and digits
    // are dropped.
    const char* what;
    LoopbackHttpServer::Reply reply;
};

class RefusedReplies : public PluginNotificationsTest, public testing::WithParamInterface<RefusedReply>
{
};

TEST_P (RefusedReplies, LeaveTheCacheAsItWas)
{
    LoopbackHttpServer server (GetParam().reply);
    useServer (server);
    writeCache (olderDocument, 1.0);

    torvel::PluginNotifications fetcher (documentName);
    fetchOnce (fetcher);

    EXPECT_EQ (server.requestCount(), 1);
    EXPECT_EQ (cacheContent(), olderDocument);
    // The old cache is only an hour old and thus young enough to show, but its version 1.1 gives
    // no entry. An entry here would therefore have come from the refused reply.
    EXPECT_EQ (fetcher.getNumEntries(), 0);
    EXPECT_EQ (fetcher.getUnreadCount(), 0);
}

std::string hugeDocument()
{
    // A notification document, but far beyond the cap on a reply.
    return "<QuillmooreNews latestVersion=\"2.0\" noticeKind=\"update\">" + std::string (300000, ' ') + "</QuillmooreNews>";
}

// The 404 and 500 replies carry the good document, so the status alone must refuse them. In the
// two encoding cases the XML is otherwise whole: \xe9 and \xc3 each open a UTF-8 sequence, but a
// space follows where a continuation byte is due. The two huge replies differ only in whether the
// length is announced, so the cap must hold without it too.
INSTANTIATE_TEST_SUITE_P (
    PluginNotifications,
    RefusedReplies,
    testing::Values (RefusedReply { "error", { 200, "error" } },
                     RefusedReply { "ERROR", { 200, "SERVER ERROR: try later" } },
                     RefusedReply { "Error inside a document", { 200, "<QuillmooreNews latestVersion=\"2.0\" noticeKind=\"Error update\"/>" } },
                     RefusedReply { "404", { 404, newerDocument } },
                     RefusedReply { "500", { 500, newerDocument } },
                     RefusedReply { "not a notification document", { 200, "<html><body>hello</body></html>" } },
                     RefusedReply { "empty", { 200, "" } },
                     RefusedReply { "Latin-1 inside a document", { 200, "<QuillmooreNews latestVersion=\"2.0\" noticeKind=\"update\" note=\"caf\xe9 cr\xe8me\"/>" } },
                     RefusedReply { "cut inside a character", { 200, newerDocument + "<!-- caf\xc3 -->" } },
                     RefusedReply { "huge announced", { 200, hugeDocument(), true } },
                     RefusedReply { "huge unannounced", { 200, hugeDocument(), false } },
                     RefusedReply { "cut by the time-out", { 200, newerDocument, true, Behaviour::answerHalfThenStall } }),
    [] (const testing::TestParamInfo<RefusedReply>& param) {
        // GoogleTest takes only letters, digits and underscores in a name: "Error inside a
        // document" becomes "Errorinsideadocument".
        return juce::String (param.param.what).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").toStdString();
    });

TEST_F (PluginNotificationsTest, WithoutAnAddressNoRequestIsMadeButAYoungCacheIsShown)
{
    LoopbackHttpServer server ({ 200, newerDocument });
    writeCache (newerDocument, 2.0);

    // Blank, spaces only, no scheme, and two schemes other than HTTP: each counts as no address.
    for (const auto* setting : { "", "   ", "127.0.0.1/news/", "file:///etc/", "ftp://127.0.0.1/news/" })
    {
        setSharedSetting (torvel::PluginNotifications::serverAddressKey, setting);
        torvel::PluginNotifications fetcher (documentName);
        fetcher.start();
        EXPECT_FALSE (fetcher.isFetching()) << setting;
        EXPECT_EQ (fetcher.getNumEntries(), 1) << setting;
        EXPECT_EQ (fetcher.getUnreadCount(), 1) << setting;
    }
    // Gives a stray request time to arrive before the count is read.
    juce::Thread::sleep (50);
    EXPECT_EQ (server.requestCount(), 0);
}

TEST_F (PluginNotificationsTest, ByDefaultNoAddressIsSetAndAMissingCacheIsCreatedEmpty)
{
    torvel::PluginNotifications fetcher (documentName);
    fetcher.start();

    EXPECT_FALSE (fetcher.isFetching());
    EXPECT_TRUE (cacheFile().existsAsFile());
    EXPECT_EQ (cacheFile().getSize(), 0);
    EXPECT_EQ (fetcher.getNumEntries(), 0);
    ProductInfo info;
    info.loadGlobalSettings (false);
    // The fallback comes back, so the fetcher has not stored an address of its own.
    EXPECT_EQ (info.getGlobalString (torvel::PluginNotifications::serverAddressKey, "none"), "none");
}

TEST_F (PluginNotificationsTest, ACacheIsShownAtStartUpTo36HoursOldAndTheFetchRunsEitherWay)
{
    // One hour to either side of the limit.
    for (const auto& [ageHours, shown] : { std::pair { 35.0, true }, std::pair { 37.0, false } })
    {
        // A 404 cannot replace the cache, so the entries counted below stem from the file alone.
        LoopbackHttpServer server ({ 404, "" });
        useServer (server);
        writeCache (newerDocument, ageHours);

        torvel::PluginNotifications fetcher (documentName);
        fetcher.start();
        EXPECT_EQ (fetcher.getNumEntries(), shown ? 1 : 0) << ageHours;
        EXPECT_EQ (fetcher.getUnreadCount(), shown ? 1 : 0) << ageHours;
        EXPECT_TRUE (server.waitForRequests (1)) << ageHours;
    }
}

TEST_F (PluginNotificationsTest, SwitchedOffItNeitherReadsNorCreatesTheCacheNorAsks)
{
    LoopbackHttpServer server ({ 200, newerDocument });
    useServer (server);
    setSharedSetting (torvel::PluginNotifications::showNotificationsKey, "0");

    torvel::PluginNotifications fetcher (documentName);
    fetcher.start();
    EXPECT_FALSE (fetcher.isFetching());
    EXPECT_FALSE (cacheFile().exists());

    writeCache (newerDocument, 1.0);
    // The second start finds a young cache that would give one entry, so zero shows that it was
    // not read.
    fetcher.start();
    EXPECT_EQ (fetcher.getNumEntries(), 0);
    juce::Thread::sleep (50);
    EXPECT_EQ (server.requestCount(), 0);
}

TEST_F (PluginNotificationsTest, StartingAgainWhileAFetchRunsChangesNothing)
{
    LoopbackHttpServer server ({ 200, "", true, Behaviour::neverAnswer });
    useServer (server);
    writeCache (newerDocument, 1.0);

    torvel::PluginNotifications fetcher (documentName);
    fetcher.start();
    // The first request must have arrived before the second start, or the fetch might not be
    // running yet.
    ASSERT_TRUE (server.waitForRequests (1));
    const auto shown = fetcher.getCurrentEntries();

    fetcher.start();
    // Compares the lists handed out, not their texts: the second start must not even publish an
    // equal one.
    EXPECT_EQ (fetcher.getCurrentEntries(), shown);
    EXPECT_EQ (shown->size(), 1u);
    juce::Thread::sleep (50);
    EXPECT_EQ (server.requestCount(), 1);
}

TEST_F (PluginNotificationsTest, AListTakenStaysValidWhenANewerOneIsPublished)
{
    torvel::PluginNotifications fetcher (documentName);
    // Entries are set directly, without start(), so neither cache nor server plays a part.
    fetcher.setEntries ({ { "a", "b", "#", "nonews" } });
    const auto taken = fetcher.getCurrentEntries();

    fetcher.setEntries ({});
    EXPECT_EQ (fetcher.getNumEntries(), 0);
    ASSERT_EQ (taken->size(), 1u);
    EXPECT_EQ ((*taken)[0].title, "a");
}

TEST_F (PluginNotificationsTest, AProcessorWhoseRequestIsPendingIsDestroyedWithoutWaitingForTheTimeOut)
{
    // Declared first, so that JUCE's message system outlives the processor.
    const juce::ScopedJuceInitialiser_GUI juce;
    LoopbackHttpServer server ({ 200, "", true, Behaviour::neverAnswer });
    useServer (server);

    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    // Creating the processor is enough to start the fetch. Without this wait it could be destroyed
    // before a request is pending, and the timing would prove nothing.
    ASSERT_TRUE (server.waitForRequests (1));

    // A generous bound, far above the cancelled request's end and still below the connection
    // time-out that an uncancelled request would wait for.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    processor.reset();
    const auto elapsedMs = juce::Time::getMillisecondCounterHiRes() - started;
    RecordProperty ("destructionMs", static_cast<int> (elapsedMs));
    EXPECT_LT (elapsedMs, torvel::PluginNotifications::connectionTimeoutMs * 0.8);
}
} // namespace
