/*
 * Moves a file into a trash folder by rename, after writing an info file that records its old path
 * and the time. Creating the info file claims a name in the trash, so it comes first; each later
 * failure deletes it again. A name in use leads to the next numbered candidate.
 */
#include "FreedesktopTrash.h"

#include "../core/DescriptorWrite.h"
#include "../core/OutsideEnvironment.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace torvel
{
namespace
{
// The slash counts as unreserved here so that an encoded path keeps its separators.
bool isUnreserved (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
}

/** The trash's folder with owner-only access, made when missing. */
bool makePrivateFolder (const juce::File& folder)
{
    if (folder.isDirectory())
        return true;
    if (! folder.createDirectory())
        return false;
    // Only a folder made here gets its mode set; one that already exists keeps the permissions it
    // has.
    return chmod (folder.getFullPathName().toRawUTF8(), 0700) == 0;
}

/** "name", then "name 2.ext", "name 3.ext" ... */
juce::String candidateName (const juce::File& file, int attempt)
{
    if (attempt == 1)
        return file.getFileName();
    // Only the last extension stays behind the number: "a.tar.gz" becomes "a.tar 2.gz" on the
    // second attempt.
    return file.getFileNameWithoutExtension() + " " + juce::String (attempt) + file.getFileExtension();
}

juce::String deletionDate()
{
    return juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S");
}

bool writeText (int descriptor, const juce::String& text)
{
    return writeEveryByte (descriptor, text.toRawUTF8(), text.getNumBytesAsUTF8());
}
} // namespace

juce::File FreedesktopTrash::dataHome()
{
    return OutsideEnvironment::dataHome();
}

juce::String FreedesktopTrash::encodePath (const juce::String& absolutePath)
{
    juce::String encoded;
    // Walks the UTF-8 bytes, not the characters, so "é" (bytes C3 A9) becomes "%C3%A9". The cast
    // to unsigned char keeps bytes above 7F from turning negative, and the padding gives small
    // values their two digits.
    for (const char* c = absolutePath.toRawUTF8(); *c != 0; ++c)
    {
        if (isUnreserved (*c))
            encoded << *c;
        else
            encoded << "%" << juce::String::toHexString (static_cast<unsigned char> (*c)).paddedLeft ('0', 2).toUpperCase();
    }
    return encoded;
}

juce::Result FreedesktopTrash::moveToTrash (const juce::File& file, const juce::File& home)
{
    struct stat status
    {
    };
    // lstat looks at a link itself, so a link whose target is gone can still be moved, and a link
    // to a folder is not refused as a folder.
    if (lstat (file.getFullPathName().toRawUTF8(), &status) != 0 || S_ISDIR (status.st_mode))
        return juce::Result::fail ("There is no file at " + file.getFullPathName());

    const auto trash = home.getChildFile ("Trash");
    const auto files = trash.getChildFile ("files");
    const auto info = trash.getChildFile ("info");
    if (home.createDirectory().failed() || ! makePrivateFolder (trash) || ! makePrivateFolder (files) || ! makePrivateFolder (info))
        return juce::Result::fail ("The trash folder " + trash.getFullPathName() + " could not be created");

    for (int attempt = 1; attempt < 10000; ++attempt)
    {
        const auto name = candidateName (file, attempt);
        const auto infoFile = info.getChildFile (name + ".trashinfo");
        const auto target = files.getChildFile (name);
        // O_EXCL makes the check and the creation one step: of two processes trying the same name,
        // one gets the file and the other sees EEXIST and goes on to the next name.
        const int descriptor = ::open (infoFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (descriptor < 0)
        {
            if (errno == EEXIST)
                continue;
            return juce::Result::fail ("The trash information could not be written in " + info.getFullPathName());
        }

        struct stat existing
        {
        };
        // rename would silently replace a file already at the target, so the name must be free in
        // this folder as well.
        const bool taken = lstat (target.getFullPathName().toRawUTF8(), &existing) == 0;
        const bool written = ! taken && writeText (descriptor, "[Trash Info]\nPath=" + encodePath (file.getFullPathName()) + "\nDeletionDate=" + deletionDate() + "\n");
        ::close (descriptor);
        if (taken)
        {
            // A file without its info: leave both alone and take the next name.
            infoFile.deleteFile();
            continue;
        }

        if (written && std::rename (file.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
            return juce::Result::ok();

        // Another file system, or no right to move it: nothing is copied, the file stays.
        const auto reason = juce::String (std::strerror (errno));
        // Gives the claimed name back, so the trash has no entry for a file that never arrived.
        infoFile.deleteFile();
        return juce::Result::fail ("The file could not be moved to the trash (" + reason + ")");
    }
    return juce::Result::fail ("The trash has no free name for " + file.getFileName());
}
} // namespace torvel
