#include "DescriptorWrite.h"

#include <cerrno>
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
} // namespace torvel
