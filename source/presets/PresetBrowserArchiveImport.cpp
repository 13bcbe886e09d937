// Preset archives, import: an archive unpacked into a hidden staging folder beside the banks and
// swapped in as one bank, an existing bank of that name kept aside until the new one is in place.
#include "PresetBrowser.h"

#include "../controls/Dialogs.h"
#include "../core/DiskPaths.h"
#include "../core/FolderListing.h"
#include "../core/GuardedXmlReader.h"
#include "../core/OutsideEnvironment.h"
#include "ExclusiveFileOutputStream.h"
#include "NoReplaceMove.h"
#include "PresetArchiveChooser.h"
#include "PresetArchiveReader.h"
#include "PresetPathRules.h"

#include <map>

namespace torvel
{
namespace
{
constexpr const char* fallbackBankName = "Imported Presets";

juce::String withForwardSlashes (const juce::String& path)
{
    return path.replaceCharacter ('\\', '/');
}

juce::String noImportablePresetsText (const PresetArchiveReader& reader)
{
    juce::String text ("Preset archive contains no importable presets");
    if (const auto skipped = reader.describeSkipped(); skipped.isNotEmpty())
        text << "; " << skipped;
    return text;
}
/** Room left in a preset's name for the number that a second entry of that name gets. */
constexpr int numberBytes = 8;

/** Cuts every part of an entry's path that is too long for the library (PresetPathRules::
    maxNameBytes; a file name leaves room for a number) to one that fits, counting the entry in
    numShortened when it had such a part; false when a cut part would no longer be a name (one of
    dots or spaces only), and the entry is left out. */
bool fitNamesToLibrary (juce::StringArray& parts, int& numShortened)
{
    bool isShortened = false;
    for (int i = 0; i < parts.size(); ++i)
    {
        const int maxBytes = PresetPathRules::maxNameBytes - (i == parts.size() - 1 ? numberBytes : 0);
        const auto shortened = PresetPathRules::shortenedName (parts[i], maxBytes);
        if (shortened == parts[i])
            continue;
        if (! PresetPathRules::isSinglePathComponent (shortened) || shortened.startsWithChar ('.'))
            return false;
        parts.set (i, shortened);
        isShortened = true;
    }
    numShortened += isShortened ? 1 : 0;
    return true;
}

juce::String describeFittedNames (int numShortened, int numLeftOut)
{
    juce::StringArray texts;
    if (numShortened > 0)
        texts.add (juce::String (numShortened) + (numShortened == 1 ? " name was" : " names were") + " shortened to fit the file system");
    if (numLeftOut > 0)
        texts.add (juce::String (numLeftOut) + (numLeftOut == 1 ? " preset was left out: its name was" : " presets were left out: their names were") + " too long to shorten");
    return texts.joinIntoString ("; ");
}
} // namespace

juce::File PresetBrowser::findImportRoot() const
{
    for (const auto& root : roots)
        if (root.editable && ! root.isBank)
            return root.folder;
    return {};
}

void PresetBrowser::choosePresetArchiveToImport()
{
    commitInlineEdit (true);
    commitLocationEdit (false);
    const auto importRoot = findImportRoot();
    if (importRoot == juce::File())
    {
        showMessage ("No editable preset root");
        return;
    }

    PresetArchiveChooser::Request request;
    request.title = "Import Presets";
    request.initialFileOrFolder = OutsideEnvironment::documentsFolder();
    request.filePatterns = "*.zip";
    request.parent = getParentComponent() != nullptr ? getParentComponent() : this;

    PresetArchiveChooser::launch (archiveChooser, request, [weak = juce::Component::SafePointer<PresetBrowser> (this), importRoot] (const juce::File& chosen) {
        if (weak != nullptr && chosen != juce::File())
            weak->startArchiveImport (chosen, importRoot);
    });
}

void PresetBrowser::startArchiveImport (const juce::File& archive, const juce::File& importRoot)
{
    const auto plan = planPresetImport (archive, importRoot);
    if (plan.refusal.isNotEmpty())
    {
        showMessage (plan.refusal);
        return;
    }
    if (plan.bankName.isEmpty() || plan.targetFolder == juce::File())
    {
        showMessage ("Preset archive is empty");
        return;
    }

    // A name shown as a bank without a folder of that name here ("Favorites", a bank of another
    // root), or a link or file where the folder would be, is never replaced.
    const auto& target = plan.targetFolder;
    const bool targetExists = PresetPathRules::somethingExistsAt (target);
    bool isBankRow = false;
    for (const auto& row : bankRows)
        isBankRow = isBankRow || row.name == plan.bankName;
    if ((isBankRow && ! targetExists) || (targetExists && (target.isSymbolicLink() || ! target.isDirectory())))
    {
        showMessage ("Bank \"" + plan.bankName + "\" already exists and cannot be overwritten");
        return;
    }

    if (! targetExists)
    {
        const auto result = importPresetArchive (archive, plan, false);
        if (result.failed())
            showMessage (result.getErrorMessage());
        return;
    }

    Dialogs::confirm (*this,
                      "Overwrite Bank",
                      "Bank \"" + plan.bankName + "\" already exists. Replace it with the imported bank?",
                      [weak = juce::Component::SafePointer<PresetBrowser> (this), archive, plan] {
                          if (weak == nullptr)
                              return;
                          const auto result = weak->importPresetArchive (archive, plan, true);
                          if (result.failed())
                              weak->showMessage (result.getErrorMessage());
                      });
}

PresetBrowser::ImportPlan PresetBrowser::planPresetImport (const juce::File& archive, const juce::File& importRoot) const
{
    ImportPlan plan;
    const PresetArchiveReader reader (archive);
    plan.refusal = reader.getRefusal();
    // Presets there, but none that can be unpacked: the user is told what they are.
    if (plan.refusal.isEmpty() && reader.getPresets().empty() && reader.describeSkipped().isNotEmpty())
        plan.refusal = noImportablePresetsText (reader);
    if (plan.refusal.isNotEmpty() || reader.getPresets().empty())
        return plan;

    juce::StringArray topFolders;
    bool hasTopLevelPreset = false;
    for (const auto& preset : reader.getPresets())
    {
        if (preset.parts.size() < 2)
            hasTopLevelPreset = true;
        else
            topFolders.addIfNotAlreadyThere (preset.parts[0]);
    }
    if (topFolders.size() == 1 && ! hasTopLevelPreset)
        plan.topFolder = topFolders[0];

    const auto base = (plan.topFolder.isNotEmpty() ? plan.topFolder : archive.getFileNameWithoutExtension()).trim();
    auto bank = (base.isEmpty() || base == allCategoriesName) ? juce::String() : juce::File::createLegalFileName (base).trim();
    // A name that cannot be one bank folder directly in the root ("..", "~", the working prefix)
    // never selects another folder: the bank gets the neutral name.
    if (! PresetPathRules::isSinglePathComponent (bank))
        bank = fallbackBankName;
    // A name too long for the bank's folder (or for the hidden folders an import and a backup
    // put beside it) is cut to one that fits.
    const auto shortened = PresetPathRules::shortenedName (bank, PresetPathRules::maxNameBytes);
    plan.isBankNameShortened = shortened != bank;
    bank = PresetPathRules::isSinglePathComponent (shortened) ? shortened : juce::String (fallbackBankName);
    plan.bankName = bank;
    if (importRoot != juce::File() && PresetPathRules::isDirectChildOf (importRoot.getChildFile (bank), importRoot))
        plan.targetFolder = importRoot.getChildFile (bank);
    return plan;
}

juce::Result PresetBrowser::importPresetArchive (const juce::File& archive, const ImportPlan& plan, bool replace)
{
    if (! archive.existsAsFile())
        return juce::Result::fail ("Preset archive does not exist");
    if (plan.bankName.isEmpty() || plan.targetFolder == juce::File())
        return juce::Result::fail ("Preset archive is empty");

    // The plan is outside input too: its folder must be the bank of that name directly in the
    // editable root of banks.
    const auto importRoot = findImportRoot();
    const auto& target = plan.targetFolder;
    if (importRoot == juce::File() || ! PresetPathRules::isSinglePathComponent (plan.bankName) || target != importRoot.getChildFile (plan.bankName) || ! PresetPathRules::isDirectChildOf (target, importRoot))
        return juce::Result::fail ("Preset location is not valid");

    PresetArchiveReader reader (archive);
    if (reader.getRefusal().isNotEmpty())
        return juce::Result::fail (reader.getRefusal());
    if (! reader.isZip() || reader.getNumEntries() == 0)
        return juce::Result::fail ("Preset archive is empty or invalid");

    const bool existed = PresetPathRules::somethingExistsAt (target);
    if (existed && ! replace)
        return juce::Result::fail ("Preset bank already exists");
    if (existed && (target.isSymbolicLink() || ! target.isDirectory()))
        return juce::Result::fail ("Bank \"" + plan.bankName + "\" already exists and cannot be overwritten");

    const auto staging = temporarySiblingFile (target, ".importing");
    if (PresetPathRules::somethingExistsAt (staging) || staging.createDirectory().failed())
        return juce::Result::fail ("Could not create temporary preset bank");

    const auto fail = [&staging] (const juce::String& text) {
        DiskPaths::removeTree (staging);
        return juce::Result::fail (text);
    };

    // The next number to try for each name that arrived more than once. Files are only added
    // during an import, so every number below it stays taken: each name's numbering goes on where
    // it stopped instead of probing from 2 again for every further entry of that name.
    std::map<juce::String, int> nextNumbers;
    int written = 0;
    int numShortened = plan.isBankNameShortened ? 1 : 0;
    int numLeftOut = 0;
    for (const auto& preset : reader.getPresets())
    {
        auto parts = preset.parts;
        if (plan.topFolder.isNotEmpty() && parts.size() > 1 && parts[0] == plan.topFolder)
            parts.remove (0);
        if (! fitNamesToLibrary (parts, numShortened))
        {
            ++numLeftOut;
            continue;
        }
        const auto relativePath = parts.joinIntoString ("/");
        if (relativePath.isEmpty())
            continue;

        auto destination = staging.getChildFile (relativePath);
        if (destination.getParentDirectory().createDirectory().failed())
            return fail ("Could not create preset folder");
        if (! PresetPathRules::liesInside (destination, staging))
            continue;
        // Two entries of one name both arrive: the later one numbered, as an export numbers them.
        if (PresetPathRules::somethingExistsAt (destination))
        {
            auto& number = nextNumbers.try_emplace (relativePath, 2).first->second;
            do
                destination = staging.getChildFile (PresetArchiveReader::numberedName (relativePath, number++));
            while (PresetPathRules::somethingExistsAt (destination));
        }

        // Unpacked in memory first (a preset is within the preset reader's byte limit), so that
        // one the preset reader would refuse for its nesting stops the whole import.
        juce::MemoryOutputStream unpacked (static_cast<size_t> (preset.size));
        if (! reader.copyPreset (preset, unpacked))
            return fail ("Could not finish imported preset");
        if (GuardedXmlReader::check (unpacked.getData(), unpacked.getDataSize(), GuardedXmlReader::presetFile) == GuardedXmlReader::Refusal::tooDeep)
            return fail (PresetArchiveReader::presetTooDeepText);

        ExclusiveFileOutputStream out (destination);
        if (out.failed())
            return fail ("Could not import preset");
        const bool copied = out.write (unpacked.getData(), unpacked.getDataSize()) && ! out.failed();
        if (! out.finish() || ! copied)
            return fail ("Could not finish imported preset");
        destination.setLastModificationTime (preset.modificationTime);
        ++written;
    }
    const auto namesText = describeFittedNames (numShortened, numLeftOut);
    if (written == 0)
        return fail (noImportablePresetsText (reader) + (namesText.isEmpty() ? juce::String() : "; " + namesText));

    const auto result = installImportedBank (staging, plan, existed);
    if (result.wasOk())
    {
        auto status = "Imported " + juce::String (written) + " presets";
        if (const auto skipped = reader.describeSkipped(); skipped.isNotEmpty())
            status << "; " << skipped;
        if (namesText.isNotEmpty())
            status << "; " << namesText;
        setStatusText (status);
    }
    return result;
}

juce::Result PresetBrowser::installImportedBank (const juce::File& staging, const ImportPlan& plan, bool existed)
{
    const auto& target = plan.targetFolder;
    juce::StringArray droppedFavourites;
    // The name the scanner looks for when it finds a bank left only in its backup.
    const auto backup = target.getSiblingFile (juce::String (PresetPathRules::workingPrefix) + target.getFileName() + ".backup");
    if (existed)
    {
        droppedFavourites = favouriteKeysInFolder (target);
        if (PresetPathRules::somethingExistsAt (backup))
        {
            DiskPaths::removeTree (staging);
            return juce::Result::fail ("Could not prepare existing preset bank for replacement: an earlier backup of it is kept at " + backup.getFullPathName());
        }
        if (NoReplaceMove::move (target, backup) != NoReplaceMove::Outcome::moved)
        {
            DiskPaths::removeTree (staging);
            return juce::Result::fail ("Could not prepare existing preset bank for replacement");
        }
    }

    if (NoReplaceMove::move (staging, target) != NoReplaceMove::Outcome::moved)
    {
        const bool restored = existed && NoReplaceMove::move (backup, target) == NoReplaceMove::Outcome::moved;
        DiskPaths::removeTree (staging);
        if (! existed || restored)
            return juce::Result::fail ("Could not install imported preset bank");
        return juce::Result::fail ("Could not install imported preset bank or restore the previous bank at " + backup.getFullPathName());
    }

    if (existed)
    {
        DiskPaths::removeTree (backup);
        for (const auto& key : droppedFavourites)
            removeFavourite (key);
        const auto targetPath = withForwardSlashes (target.getFullPathName()) + "/";
        if (withForwardSlashes (currentPresetFile).startsWith (targetPath))
            setCurrentPresetFile (juce::File());
        saveFavourites();
    }

    hasCompleteScan = false;
    scanComplete = false;
    lastSignature.clear();
    lastStamps.clear();
    reloadLibrary();
    // The reload starts from an empty picture, in which no bank of that name exists yet; chosen
    // now, the selection holds once the scan's first results bring the bank's row.
    selectedBank = plan.bankName;
    selectedCategory.clear();
    return juce::Result::ok();
}

juce::StringArray PresetBrowser::favouriteKeysInFolder (const juce::File& folder) const
{
    juce::StringArray keys;
    if (folder.isSymbolicLink() || ! folder.isDirectory())
        return keys;
    for (const auto& entry : FolderListing::filesBelow (folder))
    {
        if (! entry.file.hasFileExtension ("qmp"))
            continue;
        const auto key = favouriteKey (entry.file);
        if (favourites.contains (key))
            keys.addIfNotAlreadyThere (key);
    }
    return keys;
}
} // namespace torvel
