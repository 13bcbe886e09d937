#include "StoreWriteLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace torvel
{
StoreWriteLock::StoreWriteLock (const juce::File& storeFile)
{
    constexpr mode_t lockFileMode = 0666; // narrowed by the umask, as every new file
    fd = ::open (lockFileOf (storeFile).getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, lockFileMode);
    if (fd < 0)
    {
        openError = errno;
        return;
    }

    constexpr juce::uint32 waitLimitMs = 3000;
    constexpr int retryMs = 2;
    const auto start = juce::Time::getMillisecondCounter();
    while (::flock (fd, LOCK_EX | LOCK_NB) != 0)
    {
        if ((errno != EWOULDBLOCK && errno != EINTR) || juce::Time::getMillisecondCounter() - start > waitLimitMs)
            return;
        juce::Thread::sleep (retryMs);
    }
    locked = true;
}

StoreWriteLock::~StoreWriteLock()
{
    if (fd >= 0)
        ::close (fd); // closing releases the lock
}

juce::File StoreWriteLock::lockFileOf (const juce::File& storeFile)
{
    // The library's hidden working names start so; readers and the preset scanner pass them by.
    return storeFile.getSiblingFile (".torvel-" + storeFile.getFileName() + ".lock");
}
} // namespace torvel
