#include "SiblingFileWriter.h"

#include "PresetPathRules.h"

#include "../core/DescriptorWrite.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace torvel
{
bool SiblingFileWriter::replaceWithText (const juce::File& target, const juce::String& text)
{
    return replaceWithBytes (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

bool SiblingFileWriter::replaceWithBytes (const juce::File& target, const void* bytes, std::size_t numBytes)
{
    if (target.getFullPathName().isEmpty())
        return false;

    const auto sibling = PresetPathRules::temporarySiblingFile (target, ".writing");
    const auto siblingPath = sibling.getFullPathName();

    // O_EXCL with O_NOFOLLOW: the sibling is ours alone, and no link placed there can redirect it.
    constexpr mode_t newFileMode = 0666; // narrowed by the umask, as every new file
    const int fd = ::open (siblingPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, newFileMode);
    if (fd < 0)
        return false;

    const bool written = writeEveryByte (fd, bytes, numBytes) && ::fsync (fd) == 0;
    const bool closed = ::close (fd) == 0;
    if (! written || ! closed || std::rename (siblingPath.toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        ::unlink (siblingPath.toRawUTF8());
        return false;
    }
    return true;
}
} // namespace torvel
