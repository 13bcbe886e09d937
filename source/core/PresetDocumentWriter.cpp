#include "PresetDocumentWriter.h"

#include "DescriptorWrite.h"
#include "GuardedXmlReader.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace torvel
{
namespace
{
constexpr const char* siblingPrefix = ".torvel-";
constexpr const char* siblingSuffix = ".writing";

juce::String siblingName (const juce::File& file, int number)
{
    return siblingPrefix + file.getFileName() + (number > 1 ? "-" + juce::String (number) : juce::String()) + siblingSuffix;
}

PresetDocumentWriter::Outcome outcomeOf (GuardedXmlReader::Refusal refusal)
{
    switch (refusal)
    {
        case GuardedXmlReader::Refusal::none:
            return PresetDocumentWriter::Outcome::written;
        case GuardedXmlReader::Refusal::tooLarge:
            return PresetDocumentWriter::Outcome::tooLarge;
        case GuardedXmlReader::Refusal::tooDeep:
            return PresetDocumentWriter::Outcome::tooDeep;
        case GuardedXmlReader::Refusal::notPlainXml:
            break;
    }
    return PresetDocumentWriter::Outcome::notReadable;
}
} // namespace

PresetDocumentWriter::Outcome PresetDocumentWriter::replace (const juce::File& file, const std::string& text)
{
    const auto refusal = outcomeOf (GuardedXmlReader::check (text.data(), text.size(), GuardedXmlReader::presetFile));
    if (refusal != Outcome::written)
        return refusal;
    // The folder is made as a save into a new bank or category needs it; a folder made for a write
    // that then fails stays, empty, and is never listed as a preset.
    if (file.getFullPathName().isEmpty() || file.getParentDirectory().createDirectory().failed())
        return Outcome::notWritten;

    // O_EXCL with O_NOFOLLOW: the sibling is ours alone, and no link placed there can redirect it.
    constexpr mode_t newFileMode = 0666; // narrowed by the umask, as every new file
    constexpr int maxSiblings = 100;
    juce::String siblingPath;
    int fd = -1;
    for (int number = 1; fd < 0 && number <= maxSiblings; ++number)
    {
        siblingPath = file.getSiblingFile (siblingName (file, number)).getFullPathName();
        fd = ::open (siblingPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, newFileMode);
        if (fd < 0 && errno != EEXIST)
            return Outcome::notWritten;
    }
    if (fd < 0)
        return Outcome::notWritten;

    const bool written = writeEveryByte (fd, text.data(), text.size()) && ::fsync (fd) == 0;
    const bool closed = ::close (fd) == 0;
    if (! written || ! closed || std::rename (siblingPath.toRawUTF8(), file.getFullPathName().toRawUTF8()) != 0)
    {
        ::unlink (siblingPath.toRawUTF8());
        return Outcome::notWritten;
    }
    return Outcome::written;
}
} // namespace torvel
