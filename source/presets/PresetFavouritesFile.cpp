#include "PresetFavouritesFile.h"

#include "../core/GuardedXmlReader.h"
#include "PresetPathRules.h"
#include "SiblingFileWriter.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace torvel
{
namespace
{
// A favourite key is a short relative path (or a full one); 4 MiB holds tens of thousands.
constexpr GuardedXmlReader::Limits favouritesLimits { 4 << 20, 16 };
constexpr const char* rootTag = "QuillmoorePresetFavorites";

/** An exclusive lock on the hidden sibling lock file of the favourites file, for one
    read-modify-write. Another process holds it only for the moment of its own change; a lock that
    stays taken longer than waitLimitMs is reported instead of waited for without end. */
class FavouritesLock
{
public:
    explicit FavouritesLock (const juce::File& favouritesFile)
    {
        const auto lockFile = favouritesFile.getSiblingFile (juce::String (PresetPathRules::workingPrefix) + favouritesFile.getFileName() + ".lock");
        constexpr mode_t lockFileMode = 0666;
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

    ~FavouritesLock()
    {
        if (fd >= 0)
            ::close (fd); // closing releases the lock
    }

    bool isLocked() const noexcept { return locked; }

private:
    int fd = -1;
    bool locked = false;

    JUCE_DECLARE_NON_COPYABLE (FavouritesLock)
};
} // namespace

juce::StringArray PresetFavouritesFile::read (const juce::File& file)
{
    juce::StringArray keys;
    const auto document = GuardedXmlReader::readFile (file, favouritesLimits);
    if (document == nullptr)
        return keys;

    for (auto* child : document->getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("Preset"))
            continue;
        const auto key = child->getStringAttribute ("path");
        if (key.isNotEmpty() && ! keys.contains (key))
            keys.add (key);
    }
    return keys;
}

juce::String PresetFavouritesFile::format (const juce::StringArray& keys)
{
    juce::XmlElement root (rootTag);
    for (const auto& key : keys)
        root.createNewChildElement ("Preset")->setAttribute ("path", key);
    return root.toString();
}

juce::Result PresetFavouritesFile::update (const juce::File& file, const juce::StringArray& added, const juce::StringArray& removed, juce::StringArray& keys)
{
    const auto failure = juce::Result::fail ("Could not save favourites");
    if (! file.getParentDirectory().isDirectory() && ! file.getParentDirectory().createDirectory())
        return failure;

    const FavouritesLock lock (file);
    if (! lock.isLocked())
        return failure;

    auto merged = read (file);
    for (const auto& key : removed)
        merged.removeString (key);
    for (const auto& key : added)
        if (key.isNotEmpty() && ! merged.contains (key))
            merged.add (key);

    if (! SiblingFileWriter::replaceWithText (file, format (merged)))
        return failure;

    keys = merged;
    return juce::Result::ok();
}
} // namespace torvel
