/*
 * Creates a new file and passes bytes to it through a memory buffer. The constructor opens the
 * descriptor, write() gathers small pieces and hands large ones straight to writeOut(), and
 * finish() empties the buffer, syncs and closes. A write error sets hasFailed, after which no more
 * bytes reach the file. Only finish() tells whether everything arrived: the destructor flushes
 * too, but reports nothing.
 */
#include "ExclusiveFileOutputStream.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace torvel
{
namespace
{
constexpr size_t bufferBytes = 32768;
} // namespace

ExclusiveFileOutputStream::ExclusiveFileOutputStream (const juce::File& newFile)
{
    constexpr mode_t newFileMode = 0666; // narrowed by the umask, as every new file
    if (newFile.getFullPathName().isNotEmpty())
        fd = ::open (newFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, newFileMode);
    created = fd >= 0;
    buffer.reserve (bufferBytes);
}

ExclusiveFileOutputStream::~ExclusiveFileOutputStream()
{
    if (fd >= 0)
    {
        flush();
        ::close (fd);
    }
}

bool ExclusiveFileOutputStream::writeOut (const char* bytes, size_t numBytes)
{
    while (numBytes > 0 && fd >= 0 && ! hasFailed)
    {
        // One call may take fewer bytes than asked, so the loop advances by the count taken; an
        // interrupted call is repeated with the same bytes.
        const auto written = ::write (fd, bytes, numBytes);
        if (written < 0)
        {
            if (errno != EINTR)
                hasFailed = true;
            continue;
        }
        bytes += written;
        numBytes -= static_cast<size_t> (written);
    }
    return fd >= 0 && ! hasFailed;
}

bool ExclusiveFileOutputStream::write (const void* data, size_t numBytes)
{
    if (fd < 0 || hasFailed)
        return false;
    position += static_cast<juce::int64> (numBytes);

    if (buffer.size() + numBytes <= bufferBytes)
    {
        const auto* bytes = static_cast<const char*> (data);
        buffer.insert (buffer.end(), bytes, bytes + numBytes);
        return true;
    }

    // The older bytes must leave first, or a large block written directly would overtake them in
    // the file.
    flush();
    if (numBytes >= bufferBytes)
        return writeOut (static_cast<const char*> (data), numBytes);

    const auto* bytes = static_cast<const char*> (data);
    buffer.insert (buffer.end(), bytes, bytes + numBytes);
    return ! hasFailed;
}

void ExclusiveFileOutputStream::flush()
{
    if (! buffer.empty() && fd >= 0 && ! hasFailed)
        writeOut (buffer.data(), buffer.size());
    buffer.clear();
}

bool ExclusiveFileOutputStream::finish()
{
    if (fd < 0)
        return false;
    flush();
    // After a failed write the sync is skipped, but the descriptor is closed all the same.
    const bool synced = ! failed() && ::fsync (fd) == 0;
    const bool closed = ::close (fd) == 0;
    fd = -1;
    isFinished = true;
    hasFailed = hasFailed || ! synced || ! closed;
    return synced && closed;
}
} // namespace torvel
