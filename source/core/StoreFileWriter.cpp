#include "StoreFileWriter.h"

#include "DescriptorWrite.h"
#include "OutsideText.h"
#include "RegularFileReader.h"
#include "StoreWriteLock.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace torvel
{
namespace
{
StoreFileWriter::Refusal refusalOfBytes (const juce::MemoryBlock& bytes, GuardedXmlReader::Limits limits)
{
    using Refusal = StoreFileWriter::Refusal;
    switch (GuardedXmlReader::check (bytes.getData(), bytes.getSize(), limits))
    {
        case GuardedXmlReader::Refusal::none:
            return Refusal::none;
        case GuardedXmlReader::Refusal::tooLarge:
            return Refusal::tooLarge;
        case GuardedXmlReader::Refusal::tooDeep:
            return Refusal::tooDeep;
        case GuardedXmlReader::Refusal::notPlainXml:
            break;
    }
    return OutsideText::isStrictUtf8 (static_cast<const char*> (bytes.getData()), bytes.getSize()) ? Refusal::notPlainXml : Refusal::notUtf8;
}

/** Why a path that holds something gives the reader no bytes; nothing here opens it. */
StoreFileWriter::Refusal refusalOfUnreadPath (const juce::String& path, GuardedXmlReader::Limits limits)
{
    using Refusal = StoreFileWriter::Refusal;
    struct stat target
    {
    };
    if (::stat (path.toRawUTF8(), &target) != 0)
        return Refusal::notOpened; // a link to nothing, or a folder on the way that cannot be searched
    if (S_ISDIR (target.st_mode))
        return Refusal::folder;
    if (! S_ISREG (target.st_mode))
        return Refusal::notRegularFile;
    if (target.st_size > 0 && static_cast<std::uint64_t> (target.st_size) > limits.maxBytes)
        return Refusal::tooLarge;
    return Refusal::notOpened;
}

juce::String identityOf (const struct stat& status)
{
    return juce::String (static_cast<juce::uint64> (status.st_dev)) + ":" + juce::String (static_cast<juce::uint64> (status.st_ino)) + ":" + juce::String (static_cast<juce::int64> (status.st_mtim.tv_sec)) + "." + juce::String (static_cast<juce::int64> (status.st_mtim.tv_nsec)) + ":" + juce::String (static_cast<juce::int64> (status.st_size));
}

/** A link whose target the organ is not to write: access is refused, or the file's mode grants
    no one write permission (which root's writes would pass over, though the user meant it). */
bool isLinkToReadOnlyFile (const juce::String& path, const struct stat& own)
{
    if (! S_ISLNK (own.st_mode))
        return false;
    struct stat target
    {
    };
    if (::stat (path.toRawUTF8(), &target) != 0)
        return false;
    constexpr mode_t anyWrite = S_IWUSR | S_IWGRP | S_IWOTH;
    return ::access (path.toRawUTF8(), W_OK) != 0 || (target.st_mode & anyWrite) == 0;
}

StoreFileWriter::Failure failureOfError (int error, StoreFileWriter::Failure otherwise)
{
    using Failure = StoreFileWriter::Failure;
    switch (error)
    {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return Failure::noRoom;
        case EROFS:
        case EACCES:
        case EPERM:
            return Failure::folderNotWritable;
        default:
            return otherwise;
    }
}

/** Writes text into a hidden sibling, flushes it and renames it over file; the error (errno) of
    the step that failed, 0 when written. A failure leaves the file as it was and no sibling. Only
    called under the store's lock, so a sibling left by a writer that died is this writer's. */
int replaceWithStoreText (const juce::File& file, const juce::String& text)
{
    const auto sibling = file.getSiblingFile (".torvel-" + file.getFileName() + ".writing").getFullPathName();
    ::unlink (sibling.toRawUTF8());
    return replaceThroughSibling (sibling, file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

/** Moves what is at file's place, without opening it, to the first free kept name beside it;
    the kept file, or File() when it could not be moved. Never replaces anything. */
juce::File moveAside (const juce::File& file)
{
    // Far more than a user would leave lying about; beyond them the file stays where it is.
    constexpr int maxKeptFiles = 1000;
    const auto from = file.getFullPathName();
    for (int n = 1; n <= maxKeptFiles; ++n)
    {
        const auto kept = file.getSiblingFile (file.getFileName() + StoreFileWriter::keptSuffix + juce::String (n));
        const auto to = kept.getFullPathName();
        if (::renameat2 (AT_FDCWD, from.toRawUTF8(), AT_FDCWD, to.toRawUTF8(), RENAME_NOREPLACE) == 0)
            return kept;
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL && errno != ENOSYS)
            return {};

        // A file system that cannot rename without replacing: a new link never replaces either.
        if (::link (from.toRawUTF8(), to.toRawUTF8()) == 0)
        {
            ::unlink (from.toRawUTF8());
            return kept;
        }
        if (errno != EEXIST)
            return {};
    }
    return {};
}

} // namespace

StoreFileWriter::Reading StoreFileWriter::read (const juce::File& file, GuardedXmlReader::Limits limits)
{
    Reading reading;
    const auto path = file.getFullPathName();
    struct stat own
    {
    };
    if (path.isEmpty() || ::lstat (path.toRawUTF8(), &own) != 0)
    {
        reading.refusal = path.isEmpty() || errno == ENOENT ? Refusal::none : Refusal::notOpened;
        return reading;
    }
    reading.identity = identityOf (own);

    const auto bytes = readRegularFile (file, limits.maxBytes);
    if (! bytes.has_value())
    {
        reading.refusal = refusalOfUnreadPath (path, limits);
        return reading;
    }

    // An empty file is what a store's first load used to leave: it holds nothing to keep.
    if (bytes->getSize() == 0)
        return reading;

    reading.refusal = refusalOfBytes (*bytes, limits);
    if (reading.refusal != Refusal::none)
        return reading;

    reading.document = GuardedXmlReader::parse (bytes->getData(), bytes->getSize(), limits);
    if (reading.document == nullptr)
        reading.refusal = Refusal::notPlainXml;
    return reading;
}

StoreFileWriter::Outcome StoreFileWriter::write (const juce::File& file, GuardedXmlReader::Limits limits, const std::function<juce::String (const juce::XmlElement* onDisk)>& textFor)
{
    Outcome outcome;
    if (file.getFullPathName().isEmpty())
    {
        outcome.failure = Failure::notWritten;
        return outcome;
    }

    const StoreWriteLock lock (file);
    if (! lock.isLocked())
    {
        outcome.failure = lock.getOpenError() != 0 ? failureOfError (lock.getOpenError(), Failure::lockNotMade) : Failure::lockHeld;
        return outcome;
    }

    const auto found = read (file, limits);
    outcome.refusal = found.refusal;
    outcome.refusedIdentity = found.refusal != Refusal::none ? found.identity : juce::String();
    struct stat own
    {
    };
    const auto path = file.getFullPathName();
    if (found.document != nullptr && ::lstat (path.toRawUTF8(), &own) == 0 && isLinkToReadOnlyFile (path, own))
    {
        outcome.refusal = Refusal::linkToReadOnlyFile;
        outcome.refusedIdentity = found.identity;
    }

    if (outcome.wasRefused())
    {
        if (outcome.refusal == Refusal::folder)
            return outcome;

        outcome.keptAs = moveAside (file);
        if (outcome.keptAs == juce::File())
            return outcome;
    }

    const auto error = replaceWithStoreText (file, textFor (found.document.get()));
    outcome.isWritten = error == 0;
    if (! outcome.isWritten)
        outcome.failure = failureOfError (error, Failure::notWritten);
    return outcome;
}
} // namespace torvel
