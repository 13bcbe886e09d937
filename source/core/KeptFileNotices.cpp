#include "KeptFileNotices.h"

namespace torvel
{
namespace
{
struct NoticeBoard
{
    juce::CriticalSection lock;
    std::vector<KeptFileNotices::Notice> notices;
    std::size_t numSeen = 0;
};

NoticeBoard& board()
{
    static NoticeBoard instance;
    return instance;
}
} // namespace

void KeptFileNotices::post (const Notice& notice)
{
    auto& b = board();
    const juce::ScopedLock held (b.lock);
    for (const auto& posted : b.notices)
        if (posted.title == notice.title && posted.text == notice.text)
            return;
    b.notices.push_back (notice);
}

void KeptFileNotices::postOutcome (const StoreFileWriter::Outcome& outcome, const juce::File& file, const juce::String& storeName)
{
    if (! outcome.wasRefused())
        return;

    post ({ "Unreadable " + storeName, StoreFileWriter::describe (outcome, file) });
}

std::vector<KeptFileNotices::Notice> KeptFileNotices::getAll()
{
    auto& b = board();
    const juce::ScopedLock held (b.lock);
    return b.notices;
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
