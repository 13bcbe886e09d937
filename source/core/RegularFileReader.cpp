#include "RegularFileReader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace torvel
{
namespace
{
/** Closes a descriptor when it goes out of scope. */
struct OpenedFile
{
    explicit OpenedFile (int descriptor) noexcept
        : fd (descriptor)
    {
    }

    ~OpenedFile()
    {
        if (fd >= 0)
            ::close (fd);
    }

    const int fd;

    JUCE_DECLARE_NON_COPYABLE (OpenedFile)
};
} // namespace

std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, std::size_t maxBytes)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return std::nullopt;

    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for ever.
    const OpenedFile opened (::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (opened.fd < 0)
        return std::nullopt;

    struct stat status
    {
    };
    if (::fstat (opened.fd, &status) != 0 || ! S_ISREG (status.st_mode) || status.st_size < 0 || static_cast<std::uint64_t> (status.st_size) > maxBytes)
        return std::nullopt;

    // The file may grow after the check: reading stops one byte past the limit, which refuses it.
    const auto limit = maxBytes + 1;
    juce::MemoryBlock bytes (juce::jmin (limit, static_cast<std::size_t> (status.st_size) + 1));
    std::size_t numRead = 0;

    for (;;)
    {
        if (numRead == bytes.getSize())
        {
            if (bytes.getSize() >= limit)
                return std::nullopt;

            bytes.setSize (juce::jmin (limit, bytes.getSize() * 2), false);
        }

        const auto got = ::read (opened.fd, static_cast<char*> (bytes.getData()) + numRead, bytes.getSize() - numRead);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;

            return std::nullopt;
        }

        if (got == 0)
            break;

        numRead += static_cast<std::size_t> (got);
    }

    if (numRead > maxBytes)
        return std::nullopt;

    bytes.setSize (numRead);
    return bytes;
}
} // namespace torvel
