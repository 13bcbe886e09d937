#include "StoreFileWriter.h"

#include "OutsideText.h"
#include "RegularFileReader.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace torvel
{
namespace
{
/** An exclusive lock on the hidden sibling lock file of a store's file, for one write. Another
    writer holds it only for the moment of its own write; one that keeps it longer than
    waitLimitMs is given up on (the write then fails) rather than waited for without end. */
class StoreWriteLock
{
public:
    explicit StoreWriteLock (const juce::File& storeFile)
    {
        // The library's hidden working names start so; readers and the preset scanner pass them by.
        const auto lockFile = storeFile.getSiblingFile (".torvel-" + storeFile.getFileName() + ".lock");
        constexpr mode_t lockFileMode = 0666; // narrowed by the umask, as every new file
        fd = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, lockFileMode);
        if (fd < 0)
            return;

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

    ~StoreWriteLock()
    {
        if (fd >= 0)
            ::close (fd); // closing releases the lock
    }

    bool isLocked() const noexcept { return locked; }

private:
    int fd = -1;
    bool locked = false;

    JUCE_DECLARE_NON_COPYABLE (StoreWriteLock)
};

/** What lies at a store's place, as its reader sees it. */
struct FoundAtPlace
{
    StoreFileWriter::Refusal refusal = StoreFileWriter::Refusal::none;
    /** The document, when the reader takes what is there; null for nothing and for a refusal. */
    std::unique_ptr<juce::XmlElement> document;
};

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

FoundAtPlace examine (const juce::File& file, GuardedXmlReader::Limits limits)
{
    const auto path = file.getFullPathName();
    struct stat own
    {
    };
    if (::lstat (path.toRawUTF8(), &own) != 0)
        return { errno == ENOENT ? StoreFileWriter::Refusal::none : StoreFileWriter::Refusal::notOpened, nullptr };

    const auto bytes = readRegularFile (file, limits.maxBytes);
    if (! bytes.has_value())
        return { refusalOfUnreadPath (path, limits), nullptr };

    // An empty file is what a store's first load leaves: it holds nothing to keep.
    if (bytes->getSize() == 0)
        return {};

    const auto refusal = refusalOfBytes (*bytes, limits);
    if (refusal != StoreFileWriter::Refusal::none)
        return { refusal, nullptr };

    auto document = GuardedXmlReader::parse (bytes->getData(), bytes->getSize(), limits);
    if (document == nullptr)
        return { StoreFileWriter::Refusal::notPlainXml, nullptr };
    return { StoreFileWriter::Refusal::none, std::move (document) };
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

/** What is wrong with the file, said of it. */
juce::String whatIsWrong (StoreFileWriter::Refusal refusal)
{
    using Refusal = StoreFileWriter::Refusal;
    switch (refusal)
    {
        case Refusal::notUtf8:
            return "is not valid UTF-8";
        case Refusal::notPlainXml:
            return "is not plain XML";
        case Refusal::tooLarge:
            return "is too large";
        case Refusal::tooDeep:
            return "nests too deep";
        case Refusal::notRegularFile:
            return "is not a regular file";
        case Refusal::folder:
            return "is a folder";
        case Refusal::notOpened:
            return "cannot be opened";
        case Refusal::none:
            break;
    }
    return {};
}
} // namespace

StoreFileWriter::Outcome StoreFileWriter::write (const juce::File& file, GuardedXmlReader::Limits limits, const std::function<bool (const juce::XmlElement* onDisk)>& writeFile)
{
    Outcome outcome;
    if (file.getFullPathName().isEmpty())
        return outcome;

    const StoreWriteLock lock (file);
    if (! lock.isLocked())
        return outcome;

    const auto found = examine (file, limits);
    outcome.refusal = found.refusal;
    if (outcome.wasRefused())
    {
        if (found.refusal == Refusal::folder)
            return outcome;

        outcome.keptAs = moveAside (file);
        if (outcome.keptAs == juce::File())
            return outcome;
    }

    outcome.isWritten = writeFile (found.document.get());
    return outcome;
}

juce::String StoreFileWriter::describe (const Outcome& outcome, const juce::File& file)
{
    if (! outcome.wasRefused())
        return {};

    // Short enough for the two lines below a notification row's title, naming the file and the
    // kept file. A change saved into a new file goes without saying; one that was not is told.
    const auto name = file.getFileName();
    const auto wrong = name + " " + whatIsWrong (outcome.refusal) + ".";
    if (outcome.keptAs == juce::File())
        return wrong + " It is left as it is, and your change could not be saved.";

    const auto kept = wrong + " It is kept as " + outcome.keptAs.getFileName();
    if (outcome.isWritten)
        return kept + ".";
    return kept + "; your change could not be saved.";
}
} // namespace torvel
