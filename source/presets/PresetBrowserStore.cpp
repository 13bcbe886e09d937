// The preset store on disk: library roots, locations of banks and categories, the metadata
// element of a preset file, favourites and the browser's messages.
#include "PresetBrowser.h"

#include "../core/GuardedXmlReader.h"
#include "../core/PresetDocumentWriter.h"
#include "PresetFavouritesFile.h"
#include "PresetMetadataFile.h"
#include "PresetMetadataRewrite.h"
#include "PresetPathRules.h"

namespace torvel
{
namespace
{
juce::String withForwardSlashes (const juce::String& path)
{
    return path.replaceCharacter ('\\', '/');
}

/** A typed bank or category name cleaned as a file name: empty for "" and "All Categories". */
juce::String cleanLocationName (const juce::String& name)
{
    const auto trimmed = name.trim();
    if (trimmed.isEmpty() || trimmed == PresetBrowser::allCategoriesName)
        return {};
    // Removing characters can leave a space at the end, so the name is trimmed again: "Jazz #"
    // becomes "Jazz " and then "Jazz".
    return juce::File::createLegalFileName (trimmed).trim();
}
} // namespace

PresetBrowser::PresetRoot PresetBrowser::makeDefaultRoot (const juce::File& folder)
{
    return { folder, {}, factoryBankName, false, true };
}

// The scanner is stopped before the array changes, because the thread walks through roots without
// a lock. This method starts no new scan: the caller has to ask for one once its roots are added.
void PresetBrowser::addLibraryRoot (const PresetRoot& root)
{
    stopScanner();
    scanning = false;
    roots.add (root);
    if (presetRootPath.isEmpty())
        presetRootPath = root.folder.getFullPathName();
    // The earlier scan did not cover this root, so its stamps and signature must not be used for
    // comparison.
    hasCompleteScan = false;
    scanComplete = false;
    lastSignature.clear();
    lastStamps.clear();
}

// The longest matching folder wins, so roots can lie inside each other: with "/lib" and
// "/lib/Jazz", the file "/lib/Jazz/Pad.qmp" belongs to the second. Of two roots with the same
// length the first is kept, and -1 means that none matches.
int PresetBrowser::findRootForPath (const juce::String& path) const
{
    const auto wanted = withForwardSlashes (path);
    int best = -1;
    int bestLength = -1;
    for (int i = 0; i < roots.size(); ++i)
    {
        const auto folderPath = withForwardSlashes (roots.getReference (i).folder.getFullPathName());
        if (folderPath.isEmpty())
            continue;
        // The added slash stops "/lib" from claiming "/library". Paths below a root match whatever
        // their case, but the path of the root itself must be written the same.
        const bool matches = wanted == folderPath || wanted.startsWithIgnoreCase (folderPath + "/");
        if (matches && folderPath.length() > bestLength)
        {
            best = i;
            bestLength = folderPath.length();
        }
    }
    return best;
}

// Finds the folder for a bank and category: first one that the scan knows by its exact name, then
// a place for a new one. Only a folder that was found is returned with true. A refused name comes
// back without a folder, so callers must check for that before using the result.
PresetBrowser::PresetLocation PresetBrowser::resolveLocation (const juce::String& bankName, const juce::String& categoryName) const
{
    const auto rawBank = bankName.trim();
    const auto rawCategory = categoryName.trim() == allCategoriesName ? juce::String() : categoryName.trim();
    // The cleaned names serve for creating a folder, the raw ones above for finding an existing
    // one.
    PresetLocation location { cleanLocationName (bankName), cleanLocationName (categoryName), {}, false };

    if (location.bank.isEmpty() || location.bank == allPresetsName || location.bank == favouritesName)
        return location;

    // A "/" would otherwise be cleaned away, so "a/b" would name the folder "ab": such a name is
    // refused, not repaired.
    if (rawBank.containsChar ('/') || rawCategory.containsChar ('/'))
        return location;

    // A read-only bank root with this name refuses the location, so that no second bank of the
    // same name appears in another root.
    for (const auto& root : roots)
        if (root.isBank && root.bankName == location.bank && ! root.editable)
            return location;

    // An existing bank or category: the folder the scan found under exactly this name. A name
    // that cleans to another one ("Jazz#1" to "Jazz1") must never reach that other bank's folder.
    const FolderEntry* foundBank = nullptr;
    for (const auto& entry : folderEntries)
    {
        if (entry.bank != rawBank || ! entry.editable)
            continue;
        // A matching category ends the search at once. The bank's own folder is only remembered,
        // since the category may still come later in the list.
        if (rawCategory.isNotEmpty() && entry.hasCategory && entry.category == rawCategory)
            return { rawBank, rawCategory, entry.folder, true };
        if (! entry.hasCategory && foundBank == nullptr)
            foundBank = &entry;
    }

    juce::File bankFolder;
    if (foundBank != nullptr)
    {
        if (rawCategory.isEmpty())
            return { rawBank, {}, foundBank->folder, true };
        // The bank exists and only the category is new, so the bank keeps the exact name the scan
        // gave it while the category stays cleaned.
        location.bank = rawBank;
        bankFolder = foundBank->folder;
    }
    else
    {
        // Picks the root for a bank without a known folder. First comes the root that already
        // holds an editable folder of that bank, then one with an editable preset of it, then the
        // first editable ordinary root, and finally any editable one. Each later loop works only
        // while nothing has been chosen.
        const PresetRoot* chosen = nullptr;
        for (const auto& entry : folderEntries)
            if (chosen == nullptr && entry.bank == location.bank && entry.editable)
                if (const auto index = findRootForPath (entry.folder.getFullPathName()); index >= 0)
                    chosen = &roots.getReference (index);
        for (const auto& entry : presetEntries)
            if (chosen == nullptr && entry.bank == location.bank && entry.editable)
                if (const auto index = findRootForPath (entry.file.getFullPathName()); index >= 0)
                    chosen = &roots.getReference (index);
        for (const auto& root : roots)
            if (chosen == nullptr && root.editable && ! root.isBank)
                chosen = &root;
        for (const auto& root : roots)
            if (chosen == nullptr && root.editable)
                chosen = &root;
        if (chosen == nullptr)
            return location;

        if (chosen->isBank)
        {
            // A bank root is its own bank folder, so no folder is added below it.
            bankFolder = chosen->folder;
        }
        else
        {
            // The name must be a single component and the resulting path a direct child of the
            // root; both have to hold before the folder is used.
            if (! PresetPathRules::isSinglePathComponent (location.bank))
                return location;
            bankFolder = chosen->folder.getChildFile (location.bank);
            if (! PresetPathRules::isDirectChildOf (bankFolder, chosen->folder))
                return location;
        }
    }

    if (location.category.isEmpty())
    {
        location.folder = bankFolder;
        return location;
    }

    const auto categoryFolder = bankFolder.getChildFile (location.category);
    // If either test fails the folder stays unset, which callers see as a refusal.
    if (PresetPathRules::isSinglePathComponent (location.category) && PresetPathRules::isDirectChildOf (categoryFolder, bankFolder))
        location.folder = categoryFolder;
    return location;
}

// The first source that knows the bank decides: a bank root, then a scanned folder, then a preset.
// A name that none of them knows counts as editable if at least one root is, since a new bank
// could be made there. The two built-in lists are not banks on disk and never are.
bool PresetBrowser::isEditableBank (const juce::String& bankName) const
{
    if (bankName == allPresetsName || bankName == favouritesName)
        return false;
    for (const auto& root : roots)
        if (root.isBank && root.bankName == bankName)
            return root.editable;
    for (const auto& entry : folderEntries)
        if (entry.bank == bankName)
            return entry.editable;
    for (const auto& entry : presetEntries)
        if (entry.bank == bankName)
            return entry.editable;
    for (const auto& root : roots)
        if (root.editable)
            return true;
    return false;
}

// A file that cannot be read gives default metadata, so the scan still lists the preset by its
// name. It runs on the scanner thread too, for each file of a changed library.
PresetBrowser::PresetMetadata PresetBrowser::readPresetMetadata (const juce::File& presetFile)
{
    PresetMetadata metadata;
    const auto document = PresetMetadataFile::readDocument (presetFile);
    if (document == nullptr)
        return metadata;

    // If the metadata element exists, it alone counts, even where an attribute is missing from it.
    // The attributes on the document's root are read only when there is no such element, and the
    // two are never mixed.
    if (const auto* element = PresetMetadataFile::findMetadataElement (*document))
    {
        metadata.rating = PresetMetadataFile::parseRating (findAttributeValue (*element, "rating"));
        metadata.tags = findAttributeValue (*element, "tags");
        metadata.author = findAttributeValue (*element, "author");
    }
    else
    {
        metadata.rating = PresetMetadataFile::parseRating (findAttributeValue (*document, "presetRating"));
        metadata.tags = findAttributeValue (*document, "presetTags");
        metadata.author = findAttributeValue (*document, "presetAuthor");
    }
    return metadata;
}

bool PresetBrowser::liesInLibrary (const juce::File& file) const
{
    for (const auto& root : roots)
        if (PresetPathRules::liesInside (file, root.folder))
            return true;
    // Before reloadLibrary has made the default root there may be only its path, so that path is
    // tested when there are no roots.
    return roots.isEmpty() && presetRootPath.isNotEmpty() && PresetPathRules::liesInside (file, juce::File (presetRootPath));
}

// Checks the place, reads the text, changes it in memory and only then replaces the file. A
// failure before the last step leaves the file as it was. The stamps are not renewed here;
// refreshStampsAfterWrite does that.
juce::Result PresetBrowser::writePresetMetadata (const juce::File& presetFile, const PresetMetadata& metadata)
{
    if (! liesInLibrary (presetFile) || PresetPathRules::isWorkingName (presetFile.getFileName()))
        return juce::Result::fail ("Preset is not in the preset library");

    // The file is changed where its metadata stands and nowhere else, so its comments and layout
    // stay; a change the preset reader would not read back is refused and the file kept.
    const auto text = PresetMetadataFile::readText (presetFile);
    if (! text.has_value())
        return juce::Result::fail (PresetMetadataFile::describeRefusal (presetFile));
    const auto changed = PresetMetadataRewrite::withMetadata (*text, metadata.rating, metadata.tags, metadata.author);
    // A file the user made read-only stays as it is, though the rename could replace it.
    if (! changed.has_value() || ! presetFile.hasWriteAccess())
        return juce::Result::fail ("Could not write preset metadata");

    // The messages below say 1 MiB, which is 1 << 20 or 1048576 bytes, and 16 levels. If the
    // reader's limits change, the build stops here until the texts are changed as well.
    static_assert (GuardedXmlReader::presetFile.maxBytes == 1 << 20 && GuardedXmlReader::presetFile.maxDepth == 16, "the texts name the preset reader's limits");
    switch (PresetDocumentWriter::replace (presetFile, *changed))
    {
        case PresetDocumentWriter::Outcome::written:
            return juce::Result::ok();
        case PresetDocumentWriter::Outcome::tooLarge:
            return juce::Result::fail ("Preset would be larger than 1 MiB: the change was not saved");
        case PresetDocumentWriter::Outcome::tooDeep:
            return juce::Result::fail ("Preset would be nested deeper than 16 levels: the change was not saved");
        case PresetDocumentWriter::Outcome::notReadable:
            return juce::Result::fail ("Preset metadata holds characters a preset cannot keep: the change was not saved");
        case PresetDocumentWriter::Outcome::notWritten:
            // Leaves the switch for the general message below, which a write error shares with a
            // file that could not be changed.
            break;
    }
    return juce::Result::fail ("Could not write preset metadata");
}

juce::String PresetBrowser::findAttributeValue (const juce::XmlElement& element, const juce::String& name)
{
    return PresetMetadataFile::findAttributeValue (element, name);
}

juce::File PresetBrowser::getFavouritesFile() const
{
    return productInfo.getSettingsFolder().getChildFile (productInfo.productName + ".fav");
}

// Changes the list in memory and notes the change for saveFavourites. A key is taken out of one
// pending list as it enters the other, so adding and then removing it leaves just the removal.
void PresetBrowser::addFavourite (const juce::String& key)
{
    if (key.isEmpty() || favourites.contains (key))
        return;
    favourites.add (key);
    favouritesRemoved.removeString (key);
    favouritesAdded.addIfNotAlreadyThere (key);
}

void PresetBrowser::removeFavourite (const juce::String& key)
{
    favourites.removeString (key);
    favouritesAdded.removeString (key);
    // The removal is noted even if the key was not in the list here, because the file on disk may
    // still hold it.
    favouritesRemoved.addIfNotAlreadyThere (key);
}

// Passes the pending changes to the file's update instead of overwriting it with the whole list,
// and takes over the merged list that comes back. After a failure the pending changes stay, so the
// next save tries them again.
juce::Result PresetBrowser::saveFavourites()
{
    auto merged = favourites;
    const auto file = getFavouritesFile();
    StoreFileWriter::Outcome outcome;
    const auto result = PresetFavouritesFile::update (file, favouritesAdded, favouritesRemoved, merged, outcome);
    // A file that could not be read was kept (or left in place): the status line says so until a
    // later save finds the file readable again.
    favouritesNotice = outcome.wasRefused() ? StoreFileWriter::describe (outcome, file) : juce::String();
    updateStatusLine();
    if (result.failed())
    {
        showMessage (result.getErrorMessage());
        return result;
    }

    favourites = merged;
    favouritesAdded.clear();
    favouritesRemoved.clear();
    // The merged list can differ from the one held before, so the flags of all entries are set
    // again.
    updateFavouriteFlags();
    return result;
}

void PresetBrowser::updateFavouriteFlags()
{
    for (auto& entry : presetEntries)
        entry.favourite = favourites.contains (entry.key);
}

// The key is the path below its root, with forward slashes, so it survives a move of the whole
// library. With the single root "/lib", "/lib/Jazz/Pad.qmp" gives "Jazz/Pad.qmp". Saved favourites
// and scan stamps both use it, so a new format would no longer match the saved ones.
juce::String PresetBrowser::favouriteKey (const juce::File& file) const
{
    const auto fullPath = file.getFullPathName();
    const auto path = withForwardSlashes (fullPath);
    const auto rootIndex = findRootForPath (path);
    const auto rootPath = withForwardSlashes (rootIndex >= 0 ? roots.getReference (rootIndex).folder.getFullPathName() : presetRootPath);

    const auto relative = (rootPath.isNotEmpty() && path.startsWithIgnoreCase (rootPath + "/")) ? path.substring (rootPath.length() + 1) : file.getFileName();
    // A file directly in a root, or outside all roots, would give only its name, which many
    // folders could share. The full path is used instead.
    if (relative.isEmpty() || relative == file.getFileName())
        return fullPath;
    if (roots.size() < 2 || rootIndex < 0)
        return relative;

    const auto& root = roots.getReference (rootIndex);
    // With two or more roots the same relative path can occur twice, so the bank's name or the
    // root folder's name goes in front: "lib/Jazz/Pad.qmp".
    const auto prefix = (root.isBank && root.bankName.isNotEmpty()) ? root.bankName : root.folder.getFileName();
    return prefix + "/" + relative;
}

juce::File PresetBrowser::temporarySiblingFile (const juce::File& file, const juce::String& suffix)
{
    return PresetPathRules::temporarySiblingFile (file, suffix);
}
} // namespace torvel
