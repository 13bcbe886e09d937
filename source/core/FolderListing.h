#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace torvel
{
/** The entries of one folder as the disk names them, read with the system's own calls so that a
    name becomes text only once OutsideText has checked it. JUCE's listings (File::findChildFiles,
    RangedDirectoryIterator, DirectoryIterator) make every name a String straight from its bytes,
    which overruns the String's buffer on a name that is not UTF-8 (a preset named in Latin-1 by an
    old archive tool); this product lists folders only here.

    A name that is not strict UTF-8 is left out and counted: JUCE holds a path as text, and no text
    names such a file, so nothing could open, move or delete it anyway. "." and ".." are never
    listed. The entries come in the order the disk gives them. Any thread; it touches nothing but
    the folder. */
class FolderListing
{
public:
    /** One entry of the folder. */
    struct Entry
    {
        juce::File file;
        /** The entry's name, as checked. */
        juce::String name;
        /** A folder, or a symbolic link to one. */
        bool isFolder = false;
        /** A symbolic link, whatever it points at (or a dangling one). */
        bool isLink = false;
    };

    /** Reads folder's entries (a link to a folder lists the folder it points at); none when it
        cannot be opened. */
    explicit FolderListing (const juce::File& folder);

    const std::vector<Entry>& getEntries() const& noexcept { return entries; }
    /** The entries of a listing made for the one call (FolderListing (folder).getEntries()). */
    std::vector<Entry> getEntries() && noexcept { return std::move (entries); }

    /** How many entries were left out because their names are not strict UTF-8. */
    int getNumNamesLeftOut() const noexcept { return numNamesLeftOut; }

    /** Every entry below folder that is not a folder (links to files and dangling links
        included), at any depth. Links to folders are neither entered nor listed, so the walk
        neither leaves the folder nor loops. Names that are not UTF-8 are left out, and so is
        everything inside a folder so named. */
    static std::vector<Entry> filesBelow (const juce::File& folder);

private:
    std::vector<Entry> entries;
    int numNamesLeftOut = 0;
};
} // namespace torvel
