/*
 * Reads one folder with opendir and readdir, and walks a whole tree by making one such listing per
 * folder. The constructor passes each name through OutsideText before it builds a path, then asks
 * for the entry's kind through the open folder's descriptor, so the folder must stay open until
 * the loop ends. filesBelow keeps a stack of folders still to read instead of recursing.
 */
#include "FolderListing.h"

#include "OutsideText.h"

#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace torvel
{
namespace
{
bool isDotOrDotDot (const char* name)
{
    return std::strcmp (name, ".") == 0 || std::strcmp (name, "..") == 0;
}

/** Closes a listing when it goes. */
struct OpenedFolder
{
    explicit OpenedFolder (const juce::File& folder)
        : listing (::opendir (folder.getFullPathName().toRawUTF8()))
    {
    }

    ~OpenedFolder()
    {
        if (listing != nullptr)
            ::closedir (listing);
    }

    // A copy would hold the same DIR pointer, and the second destructor would close it again.
    OpenedFolder (const OpenedFolder&) = delete;
    OpenedFolder& operator= (const OpenedFolder&) = delete;

    DIR* const listing;
};
} // namespace

FolderListing::FolderListing (const juce::File& folder)
{
    const OpenedFolder opened (folder);
    if (opened.listing == nullptr)
        return;

    const auto folderPath = folder.getFullPathName();
    // The root path "/" already ends in a slash, so "tmp" gives "/tmp", not "//tmp".
    const auto prefix = folderPath.endsWithChar ('/') ? folderPath : folderPath + "/";
    const int descriptor = ::dirfd (opened.listing);
    while (const auto* entry = ::readdir (opened.listing))
    {
        if (isDotOrDotDot (entry->d_name))
            continue;

        auto name = OutsideText::fromUtf8 (entry->d_name);
        if (! name.has_value())
        {
            ++numNamesLeftOut;
            continue;
        }

        // The entry's own kind, then what a link points at; each asked of the folder opened here.
        struct stat status
        {
        };
        const bool isLink = ::fstatat (descriptor, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK (status.st_mode);
        // Following a dangling link fails, so it has isFolder false and isLink true, and
        // filesBelow lists it.
        const bool isFolder = ::fstatat (descriptor, entry->d_name, &status, 0) == 0 && S_ISDIR (status.st_mode);
        // The path as the disk gives it: the name is one component, never parsed as a path ("~").
        entries.push_back ({ juce::File::createFileWithoutCheckingPath (prefix + *name), std::move (*name), isFolder, isLink });
    }
}

std::vector<FolderListing::Entry> FolderListing::filesBelow (const juce::File& folder)
{
    std::vector<Entry> files;
    std::vector<juce::File> foldersToRead { folder };
    while (! foldersToRead.empty())
    {
        const auto next = foldersToRead.back();
        foldersToRead.pop_back();
        // Called on a temporary, getEntries returns the vector by value, so the entries outlive
        // the FolderListing for the whole loop.
        for (const auto& entry : FolderListing (next).getEntries())
        {
            if (entry.isFolder && ! entry.isLink)
                foldersToRead.push_back (entry.file);
            else if (! entry.isFolder)
                files.push_back (entry);
        }
    }
    return files;
}
} // namespace torvel
