/*
 * Replaces a file by way of a sibling: the write loop fills the new descriptor, and the first
 * failing step's errno decides between the rename and the clean-up.
 */
#include "DescriptorWrite.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace torvel
{
bool writeEveryByte (int fd, const void* bytes, std::size_t numBytes) noexcept
{
    const auto* next = static_cast<const char*> (bytes);
    while (numBytes > 0)
    {
        const auto written = ::write (fd, next, numBytes);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        // A zero return leaves errno unset, so the caller could otherwise read a stale 0 as
        // success and rename a short file.
        if (written == 0)
        {
            errno = EIO;
            return false;
        }
        next += written;
        numBytes -= static_cast<std::size_t> (written);
    }
    return true;
}

int replaceThroughSibling (const juce::String& siblingPath, const juce::File& target, const void* bytes, std::size_t numBytes)
{
    // O_EXCL with O_NOFOLLOW: the sibling is ours alone, and no link placed there can redirect it.
    constexpr mode_t newFileMode = 0666; // narrowed by the umask, as every new file
    const int fd = ::open (siblingPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, newFileMode);
    if (fd < 0)
        return errno;

    int error = 0;
    if (! writeEveryByte (fd, bytes, numBytes) || ::fsync (fd) != 0)
        error = errno;
    // Closes even after a failed write, yet keeps the earlier error.
    if (::close (fd) != 0 && error == 0)
        error = errno;
    // Rename cannot cross file systems, so siblingPath must be on target's.
    if (error == 0 && std::rename (siblingPath.toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        error = errno;
    // An open that failed has already returned, so this removes only a file created here.
    if (error != 0)
        ::unlink (siblingPath.toRawUTF8());
    return error;
}
} // namespace torvel
