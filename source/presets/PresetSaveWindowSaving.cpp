// The save panel's save: the names cleaned and checked, the folder created inside the preset root,
// the question before an existing preset is replaced, and the hand-over to the save callback.
#include "PresetSaveWindow.h"

#include "../controls/Dialogs.h"
#include "PresetPathRules.h"

namespace torvel
{
namespace
{
constexpr int maximumNameLength = 128;
/** A short extension survives the cut of a long folder name. */
constexpr int keptExtensionLength = 12;

juce::String withoutCharacters (const juce::String& text, const char* characters)
{
    return text.removeCharacters (characters);
}
} // namespace

juce::String PresetSaveWindow::cleanPresetName (const juce::String& text)
{
    return withoutCharacters (text.trim(), "\"@,;:<>*^|?\\/").substring (0, maximumNameLength).trim();
}

juce::String PresetSaveWindow::cleanFolderName (const juce::String& text)
{
    auto name = withoutCharacters (text.trim(), "\"#@,;:<>*^|?\\/");
    const int length = name.length();
    if (length > maximumNameLength)
    {
        const int dot = name.lastIndexOfChar ('.');
        if (dot > juce::jmax (0, length - keptExtensionLength))
            name = name.substring (0, maximumNameLength - (length - dot)) + name.substring (dot);
        else
            name = name.substring (0, maximumNameLength);
    }
    return name.trim();
}

PresetSaveWindow::SaveDetails PresetSaveWindow::collectDetails() const
{
    SaveDetails details;
    details.name = cleanPresetName (nameField.getText());
    details.bank = getBankName();
    details.category = getCategoryName();
    details.folder = bankFolderFor (details.bank);
    if (details.category.isNotEmpty())
        details.folder = details.folder.getChildFile (details.category);
    // Any extension the name has gives way to ".qmp": Warm.Pad is saved as Warm.qmp.
    const auto stem = details.name.containsChar ('.') ? details.name.upToLastOccurrenceOf (".", false, false) : details.name;
    details.file = details.folder.getChildFile (stem + ".qmp");
    details.rating = ratingSelector.getRating();
    details.tags = tagsField.getText().trim();
    details.author = authorField.getText().trim();
    return details;
}

juce::String PresetSaveWindow::refusalFor (const SaveDetails& details) const
{
    if (details.name.isEmpty())
        return "Enter a preset name";
    // A name is one literal file name: not "." or "..", no hidden working name, no "~" start.
    const auto fileName = details.file.getFileName();
    if (! PresetPathRules::isSinglePathComponent (details.name) || fileName == ".qmp" || ! PresetPathRules::isSinglePathComponent (fileName))
        return "Preset name is not valid";
    if (details.bank.isEmpty())
        return "Choose a bank";
    if (! PresetPathRules::isSinglePathComponent (details.bank))
        return "Bank name is not valid";
    if (details.category.isNotEmpty() && ! PresetPathRules::isSinglePathComponent (details.category))
        return "Category name is not valid";
    return {};
}

juce::Result PresetSaveWindow::makeFolder (const SaveDetails& details) const
{
    const auto couldNotCreate = juce::Result::fail ("Could not create preset folder");
    const auto notValid = juce::Result::fail ("Preset location is not valid");
    if (presetRoot == juce::File())
        return notValid;
    if (! presetRoot.isDirectory() && ! presetRoot.createDirectory())
        return couldNotCreate;

    juce::Array<juce::File> levels { details.category.isEmpty() ? details.folder : details.folder.getParentDirectory() };
    if (details.category.isNotEmpty())
        levels.add (details.folder);
    // One level at a time, so that each is checked against the folder that really holds it.
    for (const auto& level : levels)
    {
        if (! PresetPathRules::liesInside (level, presetRoot))
            return notValid;
        if (level.isDirectory())
            continue;
        if (PresetPathRules::somethingExistsAt (level) || ! level.createDirectory())
            return couldNotCreate;
    }
    return juce::Result::ok();
}

PresetSaveWindow::FileStamp PresetSaveWindow::stampOf (const juce::File& file)
{
    return { file.getLastModificationTime().toMilliseconds(), file.getSize() };
}

void PresetSaveWindow::save()
{
    const auto details = collectDetails();
    const auto refusal = refusalFor (details);
    if (refusal.isNotEmpty())
    {
        showError (refusal);
        return;
    }
    submit (details, nullptr);
}

void PresetSaveWindow::submit (const SaveDetails& details, const FileStamp* confirmedStamp)
{
    const auto folder = makeFolder (details);
    if (folder.failed())
    {
        showError (folder.getErrorMessage());
        return;
    }
    if (! PresetPathRules::liesInside (details.file, presetRoot))
    {
        showError ("Preset location is not valid");
        return;
    }
    if (PresetPathRules::somethingExistsAt (details.file))
    {
        // Only a plain preset file is replaced: never a folder, and never a link, whose target
        // could lie anywhere.
        if (details.file.isSymbolicLink() || ! details.file.existsAsFile())
        {
            showError ("Preset location is not valid");
            return;
        }
        // A preset the user made read-only stays as it is, though a rename could replace it.
        if (! details.file.hasWriteAccess())
        {
            showError ("Preset is read-only");
            return;
        }
        const auto stamp = stampOf (details.file);
        if (confirmedStamp == nullptr || ! (*confirmedStamp == stamp))
        {
            askToOverwrite (details, stamp);
            return;
        }
    }
    deliver (details);
}

void PresetSaveWindow::askToOverwrite (const SaveDetails& details, FileStamp stamp)
{
    const auto question = "A preset named \"" + details.name + "\" already exists. Overwrite it?";
    // The answer comes later: the disk is checked again then, and a preset that changed in the
    // meantime is asked about once more. An answer to a panel closed or opened again since is
    // dropped.
    Dialogs::confirm (*this, "Overwrite Preset", question, [this, details, stamp, asked = openCount] {
        if (asked == openCount && isVisible())
            submit (details, &stamp);
    });
}

void PresetSaveWindow::deliver (const SaveDetails& details)
{
    if (! saveCallback)
    {
        showError ("Preset saving is not configured");
        return;
    }
    const auto result = saveCallback (details);
    if (result.failed())
    {
        showError (result.getErrorMessage());
        return;
    }
    close();
}

void PresetSaveWindow::showError (const juce::String& message)
{
    statusLabel.setText (message, juce::dontSendNotification);
    Dialogs::message (*this, "Problem saving preset", message, nullptr);
}
} // namespace torvel
