// A folder's entries read without JUCE's listing: names that are not UTF-8 are left out and
// counted (none of them becomes a string), the others come with their kind, and the walk below a
// folder neither enters links nor folders whose names it left out.
#include "core/FolderListing.h"
#include "core/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using torvel::FolderListing;

/** A folder tree written with the system's calls, names given as bytes. */
struct FolderTree : testing::Test
{
    testsupport::ScopedDataFolder data;
    std::string root = data.root().getChildFile ("tree").getFullPathName().toStdString();

    FolderTree()
    {
        ::mkdir (root.c_str(), 0755);
        makeFile ("Plain.qmp");
        makeFile ("Orgue \xe0 tirettes, registration de base.qmp");
        makeFile ("~home.qmp");
        makeFolder ("Sub");
        makeFile ("Sub/Deep.qmp");
        makeFolder ("R\xe9glages");
        makeFile ("R\xe9glages/Inside.qmp");
        ::symlink ("Sub", (root + "/Link").c_str());
        ::symlink ("Plain.qmp", (root + "/FileLink.qmp").c_str());
        ::symlink ("/nonexistent/target", (root + "/Dangling").c_str());
    }

    void makeFile (const std::string& path) const
    {
        if (FILE* file = std::fopen ((root + "/" + path).c_str(), "wb"))
            std::fclose (file);
    }

    void makeFolder (const std::string& path) const { ::mkdir ((root + "/" + path).c_str(), 0755); }

    juce::File folder() const { return juce::File (juce::String (root)); }

    /** Each entry as name:flags (d a folder or a link to one, l a link), sorted. */
    static std::string describe (const std::vector<FolderListing::Entry>& entries, const juce::File& base)
    {
        std::vector<std::string> lines;
        for (const auto& entry : entries)
            lines.push_back (entry.file.getRelativePathFrom (base).toStdString() + ":" + (entry.isFolder ? "d" : "") + (entry.isLink ? "l" : ""));
        std::sort (lines.begin(), lines.end());
        std::string text;
        for (const auto& line : lines)
            text += (text.empty() ? "" : ",") + line;
        return text;
    }
};

TEST_F (FolderTree, ListsTheNamesThatAreUtf8WithTheirKindsAndCountsTheOthers)
{
    const FolderListing listing (folder());
    EXPECT_EQ (describe (listing.getEntries(), folder()), "Dangling:l,FileLink.qmp:l,Link:dl,Plain.qmp:,Sub:d,~home.qmp:");
    EXPECT_EQ (listing.getNumNamesLeftOut(), 2);

    for (const auto& entry : listing.getEntries())
    {
        // The entry's path is the folder's plus its name, never expanded ("~" stays a name).
        EXPECT_EQ (entry.file.getFullPathName(), folder().getFullPathName() + "/" + entry.name);
        EXPECT_EQ (entry.file.getFileName(), entry.name);
    }
}

TEST_F (FolderTree, TheWalkBelowAFolderNeitherEntersLinksNorNamesItLeftOut)
{
    EXPECT_EQ (describe (FolderListing::filesBelow (folder()), folder()), "Dangling:l,FileLink.qmp:l,Plain.qmp:,Sub/Deep.qmp:,~home.qmp:");
}

TEST_F (FolderTree, AFolderThatCannotBeReadHasNoEntries)
{
    const FolderListing missing (folder().getChildFile ("missing"));
    EXPECT_TRUE (missing.getEntries().empty());
    EXPECT_EQ (missing.getNumNamesLeftOut(), 0);
    EXPECT_TRUE (FolderListing (folder().getChildFile ("Plain.qmp")).getEntries().empty());
}
} // namespace
