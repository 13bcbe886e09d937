// Deleting the current preset from the top bar: the Delete Preset button asks first and then moves
// the preset file to the desktop's trash. The preset path comes from the processor's state, which a
// host project or pasted settings may fill with any path, so only a preset file that really lies in
// the preset library is ever touched.
#include "CantifloraPluginWindow.h"
#include "SavedStateWatch.h"

#include "../controls/DesktopServices.h"
#include "../controls/Dialogs.h"
#include "../core/CantifloraProcessor.h"
#include "../core/DiskPaths.h"
#include "../presets/PresetPathRules.h"

namespace
{
constexpr const char* deleteTitle = "Delete Preset";

/** The path with every link resolved, or an empty File when it does not resolve (or resolves to
    a path that is not UTF-8). */
juce::File resolved (const juce::File& file)
{
    const auto path = torvel::DiskPaths::resolved (file);
    return path.isEmpty() ? juce::File() : juce::File (path);
}
} // namespace

juce::File CantifloraPluginWindow::deletablePresetFile (const juce::String& path) const
{
    if (! torvel::DiskPaths::isAbsolute (path))
        return {};

    const juce::File file (path);
    const auto root = productInfo.getPresetsFolder();
    const auto target = resolved (file);
    const bool isPresetFile = file.hasFileExtension ("qmp") && target.hasFileExtension ("qmp") && target.existsAsFile();
    const bool isInLibrary = torvel::PresetPathRules::liesInside (file, root) && torvel::PresetPathRules::liesInside (target, resolved (root));
    return isPresetFile && isInLibrary ? file : juce::File();
}

void CantifloraPluginWindow::deleteCurrentPreset()
{
    const auto file = deletablePresetFile (presetBox.getText());
    if (file == juce::File())
        return;

    const auto question = "Are you sure you want to delete " + file.getFileNameWithoutExtension() + " from " + file.getParentDirectory().getFullPathName() + "?";
    juce::Component::SafePointer<CantifloraPluginWindow> safe (this);
    torvel::Dialogs::confirm (*this, deleteTitle, question, [safe, file] {
        if (safe != nullptr)
            safe->trashPresetFile (file);
    });
}

void CantifloraPluginWindow::trashPresetFile (const juce::File& file)
{
    // The box was open for a while: the file may have gone or been swapped for a link meanwhile.
    if (deletablePresetFile (file.getFullPathName()) != file)
        return;

    const auto moved = torvel::DesktopServices::current().moveToTrash (file);
    if (moved.failed())
    {
        torvel::Dialogs::message (*this, deleteTitle, file.getFileNameWithoutExtension() + " was not deleted. " + moved.getErrorMessage(), {});
        return;
    }
    // The trashed preset is no longer the current one: the box, which shows the processor's
    // preset, then shows none (and a host saving the project keeps no path to a file in the trash).
    if (torvel::DiskPaths::isAbsolute (processor.currentPreset) && juce::File (processor.currentPreset) == file)
    {
        const SavedStateWatch watch (processor);
        processor.currentPreset = {};
    }
    presetBox.rebuildMenu (true);
}
