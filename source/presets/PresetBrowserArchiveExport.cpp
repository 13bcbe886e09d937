// Preset archives, export: the selected bank's presets (or the favourites) written into a zip
// archive in the temporary folder, then saved where the user chooses.
#include "PresetBrowser.h"

#include "../controls/Dialogs.h"
#include "ExclusiveFileOutputStream.h"
#include "NoReplaceMove.h"
#include "PresetArchiveChooser.h"
#include "PresetArchiveReader.h"
#include "PresetPathRules.h"

#include <cstdio>

namespace torvel
{
namespace
{
constexpr int archiveCompressionLevel = 9;

juce::String withForwardSlashes (const juce::String& path)
{
    return path.replaceCharacter ('\\', '/');
}

/** A preset file read only once the archive writer gets to it, so that an export keeps one file
    open at a time. A file that cannot be opened then fails the read, and with it the export. */
class DeferredFileInputStream final : public juce::InputStream
{
public:
    explicit DeferredFileInputStream (const juce::File& presetFile)
        : file (presetFile)
    {
    }

    juce::int64 getTotalLength() override { return open() ? stream->getTotalLength() : -1; }
    bool isExhausted() override { return open() && stream->isExhausted(); }
    juce::int64 getPosition() override { return open() ? stream->getPosition() : 0; }
    bool setPosition (juce::int64 position) override { return open() && stream->setPosition (position); }
    int read (void* destination, int maxBytes) override { return open() ? stream->read (destination, maxBytes) : -1; }

private:
    bool open()
    {
        if (stream == nullptr)
            stream = std::make_unique<juce::FileInputStream> (file);
        return stream->openedOk();
    }

    juce::File file;
    std::unique_ptr<juce::FileInputStream> stream;
};

/** The time to hand the framework's zip writer so that the archive holds t: zip times count
    seconds in two-second steps, and the writer stores the seconds undivided (45 s would come back
    as a minute and 26 s), so it gets the number of steps in place of the seconds. */
juce::Time zipWriterTime (juce::Time t)
{
    return { t.getYear(), t.getMonth(), t.getDayOfMonth(), t.getHours(), t.getMinutes(), t.getSeconds() / 2 };
}

/** An entry name not used yet (compared ignoring case, as some file systems do): the name, or the
    first numbered variant that is free. */
juce::String unusedEntryName (const juce::String& name, juce::StringArray& usedNames)
{
    auto candidate = name;
    for (int number = 2; usedNames.contains (candidate, true); ++number)
        candidate = PresetArchiveReader::numberedName (name, number);
    usedNames.add (candidate);
    return candidate;
}
} // namespace

/** The export's archive in the temporary folder: deleted when the last holder lets go of it (the
    dialog cancelled or closed with the browser, the copy made, the replacement declined), unless
    the user chose to keep it where it is. */
struct PresetBrowser::TemporaryArchive
{
    explicit TemporaryArchive (const juce::File& archive)
        : file (archive)
    {
    }
    ~TemporaryArchive()
    {
        if (! keep)
            file.deleteFile();
    }

    const juce::File file;
    bool keep = false;

    JUCE_DECLARE_NON_COPYABLE (TemporaryArchive)
};

juce::Array<juce::File> PresetBrowser::presetsToExport() const
{
    juce::Array<juce::File> files;
    for (const auto& entry : presetEntries)
        if (selectedBank == favouritesName ? entry.favourite : entry.bank == selectedBank)
            files.add (entry.file);
    return files;
}

void PresetBrowser::choosePresetArchiveToExport()
{
    commitInlineEdit (true);
    commitLocationEdit (false);
    if (selectedBank.isEmpty() || selectedBank == allPresetsName)
    {
        showMessage ("Select a bank to export");
        return;
    }

    const auto files = presetsToExport();
    if (files.isEmpty())
    {
        showMessage ("No presets to export");
        return;
    }

    const auto fileName = juce::File::createLegalFileName (productInfo.productName + " " + selectedBank + " Presets").trim() + ".zip";
    auto temporaryArchive = productInfo.getTempFolder().getChildFile (fileName);
    if (PresetPathRules::somethingExistsAt (temporaryArchive))
        temporaryArchive = temporaryArchive.getNonexistentSibling (false);

    const auto result = exportPresets (files, temporaryArchive);
    if (result.failed())
    {
        showMessage (result.getErrorMessage());
        return;
    }
    offerExportedArchive (temporaryArchive);
}

juce::Result PresetBrowser::exportPresets (const juce::Array<juce::File>& files, const juce::File& target)
{
    if (files.isEmpty())
        return juce::Result::fail ("No presets to export");

    juce::ZipFile::Builder builder;
    juce::StringArray usedNames;
    int added = 0;
    for (const auto& file : files)
    {
        const auto entryName = file.existsAsFile() ? archivePathForPreset (file) : juce::String();
        if (entryName.isEmpty())
            continue;
        builder.addEntry (new DeferredFileInputStream (file), archiveCompressionLevel, unusedEntryName (entryName, usedNames), zipWriterTime (file.getLastModificationTime()));
        ++added;
    }
    if (added == 0)
        return juce::Result::fail ("No presets to export");

    if (! target.getParentDirectory().createDirectory())
        return juce::Result::fail ("Could not create export folder");

    const auto staging = temporarySiblingFile (target, ".writing");
    ExclusiveFileOutputStream out (staging);
    if (out.failed())
        return juce::Result::fail ("Could not create preset archive");

    if (! builder.writeToStream (out, nullptr) || out.failed())
    {
        out.finish();
        staging.deleteFile();
        return juce::Result::fail ("Could not write preset archive");
    }
    if (! out.finish())
    {
        staging.deleteFile();
        return juce::Result::fail ("Could not finish preset archive");
    }
    if (std::rename (staging.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        staging.deleteFile();
        return juce::Result::fail ("Could not replace existing archive");
    }

    setStatusText ("Exported " + juce::String (added) + " presets");
    return juce::Result::ok();
}

juce::File PresetBrowser::archiveFolderOfBank (const juce::String& bank) const
{
    for (const auto& root : roots)
        if (root.isBank && root.bankName == bank)
            return root.folder;
    for (const auto& entry : folderEntries)
        if (entry.bank == bank && ! entry.hasCategory)
            return entry.folder;
    for (const auto& entry : presetEntries)
        if (entry.bank == bank)
            return entry.file.getParentDirectory();
    return {};
}

juce::String PresetBrowser::archivePathForPreset (const juce::File& file) const
{
    const auto fileName = file.getFileName();
    const auto rootIndex = findRootForPath (file.getFullPathName());
    const auto* root = rootIndex >= 0 ? &roots.getReference (rootIndex) : nullptr;

    if (selectedBank == favouritesName)
    {
        // The bank folder is dropped: favourites of every bank go under one top folder.
        const auto relative = withForwardSlashes (relativePathInLocation (file));
        if (relative.isEmpty())
            return juce::String (favouritesName) + "/" + fileName;
        if (root != nullptr && root->isBank)
            return juce::String (favouritesName) + "/" + relative;
        juce::StringArray parts;
        parts.addTokens (relative, "/", {});
        for (int i = parts.size(); --i >= 0;)
            if (parts[i].trim().isEmpty())
                parts.remove (i);
        if (parts.size() > 1)
            parts.remove (0);
        return juce::String (favouritesName) + "/" + (parts.isEmpty() ? fileName : parts.joinIntoString ("/"));
    }

    if (selectedBank.isNotEmpty() && selectedBank != allPresetsName)
    {
        // Every preset of the bank goes below the bank's name, also one that lies outside the
        // bank's folder (the root's loose presets of "Factory"), so the archive imports as that
        // bank again.
        const auto folder = archiveFolderOfBank (selectedBank);
        if (folder != juce::File())
        {
            const auto folderPath = withForwardSlashes (folder.getFullPathName()) + "/";
            const auto filePath = withForwardSlashes (file.getFullPathName());
            const auto relative = filePath.startsWith (folderPath) ? filePath.substring (folderPath.length()) : fileName;
            if (relative.isNotEmpty())
                return selectedBank + "/" + relative;
        }
    }

    const auto relative = withForwardSlashes (relativePathInLocation (file));
    if (relative.isEmpty())
        return fileName;
    if (root != nullptr && root->isBank && root->bankName.isNotEmpty())
        return root->bankName + "/" + relative;
    return relative;
}

void PresetBrowser::offerExportedArchive (const juce::File& temporaryArchive)
{
    PresetArchiveChooser::Request request;
    request.title = "Export Presets";
    request.initialFileOrFolder = temporaryArchive;
    request.saving = true;
    request.parent = this;

    auto holder = std::make_shared<TemporaryArchive> (temporaryArchive);
    PresetArchiveChooser::launch (archiveChooser, request, [weak = juce::Component::SafePointer<PresetBrowser> (this), holder] (const juce::File& chosen) {
        if (chosen != juce::File() && weak != nullptr)
            weak->saveExportedArchive (chosen, holder);
    });
}

void PresetBrowser::saveExportedArchive (const juce::File& chosen, const std::shared_ptr<TemporaryArchive>& temporaryArchive)
{
    auto target = chosen.isDirectory() ? chosen.getChildFile (temporaryArchive->file.getFileName()) : chosen;
    if (! target.hasFileExtension ("zip"))
        target = target.withFileExtension ("zip");
    if (target == temporaryArchive->file)
    {
        temporaryArchive->keep = true;
        return;
    }

    bool targetExists = PresetPathRules::somethingExistsAt (target);
    if (! targetExists)
    {
        const auto result = installExportedArchive (temporaryArchive->file, target, false, targetExists);
        if (! targetExists)
        {
            if (result.failed())
                showMessage (result.getErrorMessage());
            return;
        }
    }

    // Whatever lies at the final name, the one the user typed or the one ".zip" made of it, is
    // replaced only when the user says so.
    Dialogs::confirm (*this,
                      "Overwrite Archive",
                      "File \"" + target.getFileName() + "\" already exists. Replace it with the exported presets?",
                      [weak = juce::Component::SafePointer<PresetBrowser> (this), temporaryArchive, target] {
                          if (weak == nullptr)
                              return;
                          bool unused = false;
                          const auto result = weak->installExportedArchive (temporaryArchive->file, target, true, unused);
                          if (result.failed())
                              weak->showMessage (result.getErrorMessage());
                      });
}

juce::Result PresetBrowser::installExportedArchive (const juce::File& temporaryArchive, const juce::File& target, bool replaceExisting, bool& targetExists)
{
    targetExists = false;
    if (! temporaryArchive.existsAsFile())
        return juce::Result::fail ("Preset archive does not exist");
    if (! target.getParentDirectory().createDirectory())
        return juce::Result::fail ("Could not create export folder");

    const auto staging = temporarySiblingFile (target, ".writing");
    {
        ExclusiveFileOutputStream out (staging);
        juce::FileInputStream in (temporaryArchive);
        const bool copied = ! out.failed() && in.openedOk() && out.writeFromInputStream (in, -1) == temporaryArchive.getSize() && ! out.failed();
        if (! out.finish() || ! copied)
        {
            if (out.createdFile())
                staging.deleteFile();
            return juce::Result::fail ("Could not write preset archive");
        }
    }

    if (replaceExisting)
    {
        if (std::rename (staging.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
            return juce::Result::ok();
    }
    else
    {
        const auto outcome = NoReplaceMove::move (staging, target);
        if (outcome == NoReplaceMove::Outcome::moved)
            return juce::Result::ok();
        targetExists = outcome == NoReplaceMove::Outcome::targetExists;
    }
    staging.deleteFile();
    return juce::Result::fail ("Could not replace existing archive");
}
} // namespace torvel
