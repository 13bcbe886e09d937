#include "KeptFileNotices.h"

#include <map>
#include <set>

namespace torvel
{
namespace
{
struct PostedNotice
{
    juce::String key;
    KeptFileNotices::Notice notice;
};

struct NoticeBoard
{
    juce::CriticalSection lock;
    std::vector<PostedNotice> notices;
    std::size_t numSeen = 0;
    /** Per file: the causes of failed writes told since its last write that succeeded. */
    std::map<juce::String, std::set<StoreFileWriter::Failure>> toldFailures;
    /** Per file: how many of its writes succeeded after a failure; keys a later failure anew. */
    std::map<juce::String, int> recoveries;
};

NoticeBoard& board()
{
    static NoticeBoard instance;
    return instance;
}

juce::String refusalKey (const juce::File& file, const juce::String& identity)
{
    return "refused:" + file.getFullPathName() + ":" + identity;
}

juce::String capitalised (const juce::String& name)
{
    return name.substring (0, 1).toUpperCase() + name.substring (1);
}
} // namespace

void KeptFileNotices::post (const juce::String& key, const Notice& notice)
{
    auto& b = board();
    const juce::ScopedLock held (b.lock);
    for (auto& posted : b.notices)
    {
        if (posted.key == key)
        {
            posted.notice = notice;
            return;
        }
    }
    b.notices.push_back ({ key, notice });
}

void KeptFileNotices::postReading (const StoreFileWriter::Reading& reading, const juce::File& file, const juce::String& storeName)
{
    if (reading.refusal == StoreFileWriter::Refusal::none)
        return;

    const auto key = refusalKey (file, reading.identity);
    {
        // A file that a write has dealt with already keeps the write's text.
        auto& b = board();
        const juce::ScopedLock held (b.lock);
        for (const auto& posted : b.notices)
            if (posted.key == key)
                return;
    }
    post (key, { "Unreadable " + storeName, StoreFileWriter::describe (reading, file) });
}

void KeptFileNotices::postOutcome (const StoreFileWriter::Outcome& outcome, const juce::File& file, const juce::String& storeName)
{
    if (outcome.wasRefused())
    {
        const auto title = outcome.refusal == StoreFileWriter::Refusal::linkToReadOnlyFile ? capitalised (storeName) + " kept aside" : "Unreadable " + storeName;
        post (refusalKey (file, outcome.refusedIdentity), { title, StoreFileWriter::describe (outcome, file) });
    }

    const auto path = file.getFullPathName();
    auto& b = board();
    const juce::ScopedLock held (b.lock);
    if (outcome.isWritten)
    {
        if (b.toldFailures.erase (path) > 0)
            ++b.recoveries[path];
        return;
    }
    if (! outcome.hasFailed() || ! b.toldFailures[path].insert (outcome.failure).second)
        return;

    const auto key = "failed:" + path + ":" + juce::String (b.recoveries[path]) + ":" + juce::String (static_cast<int> (outcome.failure));
    b.notices.push_back ({ key, { capitalised (storeName) + " not saved", StoreFileWriter::describeFailure (outcome, file) } });
}

std::vector<KeptFileNotices::Notice> KeptFileNotices::getAll()
{
    auto& b = board();
    const juce::ScopedLock held (b.lock);
    std::vector<Notice> all;
    for (const auto& posted : b.notices)
        all.push_back (posted.notice);
    return all;
}

int KeptFileNotices::countUnseen()
{
    auto& b = board();
    const juce::ScopedLock held (b.lock);
    return static_cast<int> (b.notices.size() - b.numSeen);
}

void KeptFileNotices::markAllSeen()
{
    auto& b = board();
    const juce::ScopedLock held (b.lock);
    b.numSeen = b.notices.size();
}
} // namespace torvel
