// The library scanner: walks the roots on the scanner thread, recognises an unchanged library by
// its stamps without opening a preset file, reads each preset's metadata otherwise, and hands the
// results to the message thread in batches under one lock.
#include "PresetBrowser.h"

#include "../core/DiskPaths.h"
#include "../core/FolderListing.h"
#include "PresetFavouritesFile.h"
#include "PresetPathRules.h"

#include <algorithm>

namespace torvel
{
namespace
{
// Presets reach the message thread in groups of this size. A smaller number shows the first rows
// sooner but takes the lock and refreshes the lists more often.
constexpr int presetBatchSize = 32;
constexpr const char* presetExtension = "qmp";

/** The file's path components below its base, without empty ones. */
juce::StringArray tokensOf (const juce::String& relativePath)
{
    // Both kinds of slash separate, so "Jazz//Soft\Pad.qmp" gives Jazz, Soft and Pad.qmp.
    juce::StringArray tokens;
    tokens.addTokens (relativePath, "/\\", {});
    // The false keeps components made only of spaces, since a folder can have such a name.
    tokens.removeEmptyStrings (false);
    return tokens;
}

bool isOnlyDots (const juce::String& name)
{
    return name.isNotEmpty() && name.containsOnly (".");
}

// The time is cut to whole seconds, so 12345 ms becomes 12000 and a difference below a second does
// not count as a change. A path that does not exist gets zeros, which differ from the stamp of a
// file that was there before.
PresetBrowser::FileStamp stampOf (const juce::String& key, const juce::File& file)
{
    constexpr juce::int64 msPerSecond = 1000;
    if (! file.exists())
        return { key, 0, 0 };
    const auto modified = file.getLastModificationTime().toMilliseconds();
    return { key, (modified / msPerSecond) * msPerSecond, file.getSize() };
}
} // namespace

// Waits without a time limit for the thread to end, after which the message thread may change
// fields that the scan reads without a lock, such as roots. It does not reset the scanning flag;
// its callers do that.
void PresetBrowser::stopScanner()
{
    signalThreadShouldExit();
    if (isThreadRunning())
        waitForThreadToExit (-1);
    // The pending update is cancelled after the thread has ended, as a running thread could
    // trigger another one.
    cancelPendingUpdate();
}

// Joins what the entries depend on for each root, in the order of the roots. If any part changes,
// or the order does, reloadLibrary takes it for another library and does not reuse the stamps.
juce::String PresetBrowser::rootSignature() const
{
    juce::StringArray parts;
    for (const auto& root : roots)
        parts.add (root.folder.getFullPathName() + "|" + root.bankName + "|" + root.defaultBank + "|" + (root.isBank ? "bank" : "folders") + "|" + (root.editable ? "editable" : "readonly"));
    return parts.joinIntoString (";");
}

// A request during a scan is only noted, and handleAsyncUpdate starts the new scan when the
// current one finishes. Several requests in that time lead to one rescan.
void PresetBrowser::requestRescan()
{
    if (scanning)
        rescanPending = true;
    else
        reloadLibrary();
}

// Stops a running scan, rereads the favourites, prepares copies of what the new scan needs and
// then starts it. The scanner has to be stopped first, because the thread reads those copies and
// the roots without a lock.
void PresetBrowser::reloadLibrary()
{
    stopScanner();
    scanning = false;
    scanComplete = false;
    rescanPending = false;

    // A favourites file that cannot be read is told as soon as it is met; a later save that keeps
    // it aside tells what became of it.
    juce::String refusalNotice;
    favourites = PresetFavouritesFile::read (getFavouritesFile(), refusalNotice);
    if (refusalNotice.isNotEmpty())
    {
        favouritesNotice = refusalNotice;
        updateStatusLine();
    }
    favouritesAdded.clear();
    favouritesRemoved.clear();
    updateFavouriteFlags();

    // With no root set, the product's preset folder becomes the only one, and what an earlier scan
    // left behind no longer counts. If that path is empty too, the scan runs over no folders and
    // finishes with an empty library.
    if (roots.isEmpty())
    {
        presetRootPath = productInfo.getPresetsFolder().getFullPathName();
        if (presetRootPath.isNotEmpty())
            roots.add (makeDefaultRoot (juce::File (presetRootPath)));
        hasCompleteScan = false;
        lastSignature.clear();
        lastStamps.clear();
    }

    restoreLeftBackups();

    const auto signature = rootSignature();
    // The entries go only when they may belong to another library. On an ordinary rescan the old
    // rows stay visible, and they are kept for good if the stamps turn out the same.
    if (! hasCompleteScan || signature != lastSignature)
    {
        presetEntries.clear();
        folderEntries.clear();
        categoryRows.clear();
        visiblePresets.clear();
    }

    selectedPresetRow = -1;
    scanning = true;
    scanComplete = false;

    // Stamps can be compared only with those of a completed scan over the same roots.
    reuseStamps = hasCompleteScan && signature == lastSignature;
    previousStamps = lastStamps;
    runningSignature = signature;
    scanFavourites = favourites;

    // Each scan gets its own number, by which handleAsyncUpdate recognises results that are out of
    // date. Zero is skipped, so it never stands for a scan.
    ++generation;
    if (generation == 0)
        ++generation;
    scanGeneration = generation;

    {
        // Whatever the stopped scan had handed over but nobody had collected is thrown away here,
        // so it cannot mix with the new results.
        const juce::ScopedLock lock (scanLock);
        incomingPresets.clear();
        incomingFolders.clear();
        incomingStamps.clear();
        incomingReset = incomingUnchanged = incomingFinished = false;
        postedGeneration = generation;
    }

    refreshLists();
    // Without a thread (none could be started), the scan runs here and the browser fills all the
    // same, after it.
    if (! startThread (juce::Thread::Priority::low))
        run();
}

// Lists files and folders, stamps them, and opens the presets only if the stamps differ from the
// last scan. When told to exit it returns without posting the end, so whoever stopped it must
// reset the scanning state.
void PresetBrowser::run()
{
    const int thisGeneration = scanGeneration;
    juce::Array<juce::File> presetFiles, folders;
    int namesLeftOut = 0;

    for (const auto& root : roots)
    {
        if (threadShouldExit())
            return;
        // A root whose folder is missing is passed over, while a false from scanFolder means that
        // the thread should exit.
        if (root.folder.isDirectory() && ! scanFolder (root.folder, presetFiles, folders, namesLeftOut))
            return;
    }

    for (auto* files : { &presetFiles, &folders })
    {
        // Overlapping roots can list the same path twice. Sorting brings equal paths together for
        // the removal below and gives the stamps an order that can be compared from scan to scan.
        std::stable_sort (files->begin(), files->end(), compareFilePaths);
        // Going from the end, a removal shifts only elements already checked. In A, A, B, the B is
        // compared with the second A, and then that second A is removed.
        for (int i = files->size() - 1; i > 0; --i)
            if (files->getReference (i).getFullPathName() == files->getReference (i - 1).getFullPathName())
                files->remove (i);
    }

    if (threadShouldExit())
        return;

    const auto stamps = makeStamps (presetFiles, folders);
    // The arrays are compared element by element, so an added, removed or changed item makes them
    // differ. If they are equal, only flags are posted and the message thread keeps the entries it
    // has.
    if (reuseStamps && stamps == previousStamps)
    {
        {
            const juce::ScopedLock lock (scanLock);
            incomingUnchanged = true;
            incomingFinished = true;
            postedGeneration = thisGeneration;
        }
        triggerAsyncUpdate();
        return;
    }

    {
        const juce::ScopedLock lock (scanLock);
        // The reset and the folders are posted before the first preset, so the old entries are
        // cleared once and the batches that follow are only appended.
        incomingReset = true;
        incomingNamesLeftOut = namesLeftOut;
        incomingStamps = stamps;
        incomingFolders = buildFolderEntries (folders);
        postedGeneration = thisGeneration;
    }
    triggerAsyncUpdate();

    juce::Array<PresetEntry> batch;
    for (const auto& file : presetFiles)
    {
        if (threadShouldExit())
            return;

        PresetEntry entry;
        entry.file = file;
        entry.name = file.getFileNameWithoutExtension();
        entry.key = favouriteKey (file);
        entry.favourite = scanFavourites.contains (entry.key);
        const auto metadata = readPresetMetadata (file);
        entry.rating = metadata.rating;
        entry.tags = metadata.tags;
        entry.author = metadata.author;

        // Reading a file can take a while, so the exit request is tested on both sides of it, and
        // stopScanner need not wait for further files.
        if (threadShouldExit())
            return;

        assignBankAndCategory (entry);
        batch.add (entry);
        if (batch.size() == presetBatchSize)
            postPresetBatch (batch, false, thisGeneration);
    }
    // The last call carries the end mark even if its batch is empty: 70 presets go out as 32, 32
    // and 6, while 64 go out as 32, 32 and 0.
    postPresetBatch (batch, true, thisGeneration);
}

// Appends to what is already waiting, because JUCE merges several triggers into one callback and
// two batches can be collected together. The batch is emptied afterwards, so the caller can go on
// filling it.
void PresetBrowser::postPresetBatch (juce::Array<PresetEntry>& batch, bool finished, int scanGenerationOfBatch)
{
    {
        const juce::ScopedLock lock (scanLock);
        incomingPresets.addArray (batch);
        if (finished)
            incomingFinished = true;
        postedGeneration = scanGenerationOfBatch;
    }
    batch.clearQuick();
    triggerAsyncUpdate();
}

// Presets come first, then folders, each in the order given. The prefix in the key keeps a preset
// and a folder with the same path key apart.
juce::Array<PresetBrowser::FileStamp> PresetBrowser::makeStamps (const juce::Array<juce::File>& presetFiles, const juce::Array<juce::File>& folders) const
{
    juce::Array<FileStamp> stamps;
    stamps.ensureStorageAllocated (presetFiles.size() + folders.size());
    for (const auto& file : presetFiles)
        stamps.add (stampOf ("preset:" + favouriteKey (file), file));
    for (const auto& folder : folders)
        stamps.add (stampOf ("folder:" + favouriteKey (folder), folder));
    return stamps;
}

// After the browser has written a preset itself, the remembered stamps of the file and its folder
// are renewed; otherwise the next scan would take the library as changed and read all presets
// again. A key without a stamp is passed over, as happens with a root folder, which the scan does
// not list.
void PresetBrowser::refreshStampsAfterWrite (const juce::File& presetFile)
{
    if (! hasCompleteScan)
        return;

    const auto folder = presetFile.getParentDirectory();
    const auto presetKey = "preset:" + favouriteKey (presetFile);
    const auto folderKey = "folder:" + favouriteKey (folder);
    for (auto* key : { &presetKey, &folderKey })
    {
        // The address of the key tells which of the two is being handled, so the stamp is taken
        // from the matching path.
        const auto& file = key == &presetKey ? presetFile : folder;
        for (auto& stamp : lastStamps)
        {
            if (stamp.key == *key)
            {
                stamp = stampOf (*key, file);
                break;
            }
        }
    }
}

// Goes down into each folder as it meets it and appends to the arrays of the caller, so one pair
// collects all roots. It returns false only when the thread should exit, and that ends the outer
// calls as well.
bool PresetBrowser::scanFolder (const juce::File& folder, juce::Array<juce::File>& presetFiles, juce::Array<juce::File>& folders, int& namesLeftOut)
{
    // A name that is not UTF-8 can be held as no path, so nothing could open, move or delete the
    // entry: the listing leaves it out (without ever making it text), and it is counted for the user.
    const FolderListing listing (folder);
    namesLeftOut += listing.getNumNamesLeftOut();
    for (const auto& entry : listing.getEntries())
    {
        if (threadShouldExit())
            return false;

        const auto& file = entry.file;
        // Passed over are names made only of dots, names reserved for working files, and entries
        // that are gone by the time they are checked.
        if (isOnlyDots (entry.name) || PresetPathRules::isWorkingName (entry.name) || ! PresetPathRules::somethingExistsAt (file))
            continue;

        // Links to folders are never followed: a link could lead out of the library or round in
        // a loop. A link to a file is listed like the file.
        if (entry.isFolder)
        {
            if (entry.isLink)
                continue;
            folders.add (file);
            if (! scanFolder (file, presetFiles, folders, namesLeftOut))
                return false;
        }
        else if (file.hasFileExtension (presetExtension))
        {
            presetFiles.add (file);
        }
    }
    return ! threadShouldExit();
}

// Makes one entry for each pair of bank and category, and the first folder that gives a pair wins.
// In an ordinary root, "Jazz" is a bank and "Jazz/Soft" a category; "Jazz/Soft/Deep" gives the
// second pair again and adds nothing.
juce::Array<PresetBrowser::FolderEntry> PresetBrowser::buildFolderEntries (const juce::Array<juce::File>& folders) const
{
    juce::Array<FolderEntry> entries;
    juce::StringArray seen;
    for (const auto& folder : folders)
    {
        const auto relativePath = relativePathInLocation (folder);
        const auto tokens = tokensOf (relativePath);
        if (tokens.isEmpty())
            continue;

        const auto rootIndex = findRootForPath (folder.getFullPathName());
        const auto* root = rootIndex >= 0 ? &roots.getReference (rootIndex) : nullptr;
        FolderEntry entry { folder, relativePath, {}, {}, false, root == nullptr || root->editable };

        // In a bank root the root itself is the bank, so the first component below it is already
        // the category.
        if (root != nullptr && root->isBank)
        {
            entry.bank = root->bankName;
            entry.category = tokens[0];
            entry.hasCategory = true;
            if (entry.bank.isEmpty() || entry.category.isEmpty())
                continue;
        }
        else
        {
            entry.bank = tokens[0];
            if (tokens.size() >= 2)
            {
                entry.category = tokens[1];
                entry.hasCategory = true;
            }
            if (entry.bank.isEmpty())
                continue;
        }

        // A bank alone gives "Jazz/" and a category "Jazz/Soft", so the two never count as the
        // same.
        const auto identifier = entry.bank + "/" + (entry.hasCategory ? entry.category : juce::String());
        if (seen.contains (identifier))
            continue;
        seen.add (identifier);
        entries.add (entry);
    }
    return entries;
}

juce::String PresetBrowser::relativePathInLocation (const juce::File& file) const
{
    const auto rootIndex = findRootForPath (file.getFullPathName());
    // The closing slash makes the match end at a whole folder name: a base of "/lib" does not fit
    // "/library/Pad.qmp". A path that does not lie below the base gives just its file name.
    const auto base = (rootIndex >= 0 ? roots.getReference (rootIndex).folder.getFullPathName() : presetRootPath).replaceCharacter ('\\', '/') + "/";
    const auto path = file.getFullPathName().replaceCharacter ('\\', '/');
    return path.startsWithIgnoreCase (base) ? path.substring (base.length()) : file.getFileName();
}

// The last component is the file itself, so the counts are one higher than for folders. In an
// ordinary root "Pad.qmp" stays in the default bank, "Jazz/Pad.qmp" goes to Jazz and
// "Jazz/Soft/Pad.qmp" to Soft within it. In a bank root "Soft/Pad.qmp" already has the category
// Soft.
void PresetBrowser::assignBankAndCategory (PresetEntry& entry) const
{
    const auto rootIndex = findRootForPath (entry.file.getFullPathName());
    const auto* root = rootIndex >= 0 ? &roots.getReference (rootIndex) : nullptr;
    const auto tokens = tokensOf (relativePathInLocation (entry.file));

    entry.editable = root == nullptr || root->editable;
    entry.bank = (root != nullptr && root->defaultBank.isNotEmpty()) ? root->defaultBank : juce::String (factoryBankName);
    entry.category = allPresetsName;

    if (root != nullptr && root->isBank)
    {
        entry.bank = root->bankName;
        if (tokens.size() >= 2)
            entry.category = tokens[0];
        return;
    }
    if (tokens.size() >= 2)
        entry.bank = tokens[0];
    if (tokens.size() >= 3)
        entry.category = tokens[1];
}

// Collects on the message thread what the scan has posted so far. Swapping with empty arrays keeps
// the lock short and leaves nothing behind to be collected twice.
void PresetBrowser::handleAsyncUpdate()
{
    juce::Array<PresetEntry> presets;
    juce::Array<FolderEntry> folders;
    juce::Array<FileStamp> stamps;
    bool reset = false, unchanged = false, finished = false;
    int posted = 0, scannedNamesLeftOut = 0;
    {
        const juce::ScopedLock lock (scanLock);
        scannedNamesLeftOut = incomingNamesLeftOut;
        presets.swapWith (incomingPresets);
        folders.swapWith (incomingFolders);
        stamps.swapWith (incomingStamps);
        std::swap (reset, incomingReset);
        std::swap (unchanged, incomingUnchanged);
        std::swap (finished, incomingFinished);
        posted = postedGeneration;
    }

    // Results of an earlier scan are dropped after they have been taken out, so they do not come
    // back with the next update.
    if (posted != generation)
        return;

    if (reset)
    {
        presetEntries.clear();
        folderEntries.clear();
        visiblePresets.clear();
        lastSignature = runningSignature;
        lastStamps = stamps;
        // The log gets a line only when the number changes, not on each rescan of the same
        // library.
        if (scannedNamesLeftOut > 0 && scannedNamesLeftOut != unlistableNames)
            juce::Logger::writeToLog ("Preset library: " + juce::String (scannedNamesLeftOut) + " files or folders left out, their names are not valid UTF-8");
        unlistableNames = scannedNamesLeftOut;
    }
    folderEntries.addArray (folders);
    presetEntries.addArray (presets);

    if (finished)
    {
        scanning = false;
        scanComplete = true;
        // The entries were kept, but reloadLibrary has read the favourites file again, so their
        // flags are set anew.
        if (unchanged)
            updateFavouriteFlags();
        else
            hasCompleteScan = true;

        // The new scan refreshes the lists itself, and pending steps through the presets wait
        // until it has finished.
        if (rescanPending)
        {
            reloadLibrary();
            return;
        }
        // A current preset that has disappeared from the disk is let go. Only an absolute path is
        // tested, as juce::File needs one.
        if (DiskPaths::isAbsolute (currentPresetFile) && ! juce::File (currentPresetFile).existsAsFile())
            setCurrentPresetFile ({});
    }

    refreshLists();
    // Prev and Next pressed while the library was being read take effect now.
    if (finished)
        applyPendingSteps();
}
} // namespace torvel
