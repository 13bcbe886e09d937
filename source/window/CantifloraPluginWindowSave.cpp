// Saving a preset from the top bar: the Save Preset button opens the save panel over the window,
// and the panel's callback writes the processor's state and the metadata into the chosen file.
#include "CantifloraPluginWindow.h"
#include "SavedStateWatch.h"

#include "../core/CantifloraProcessor.h"
#include "../presets/PresetMetadataFile.h"
#include "../presets/PresetPathRules.h"

void CantifloraPluginWindow::openSavePanel()
{
    savePanel.presetRoot = productInfo.getPresetsFolder();
    // Left empty, the panel's open makes it preset root / "Factory".
    savePanel.factoryFolder = juce::File();
    savePanel.preferredWidth = 320;
    savePanel.preferredHeight = 320;
    savePanel.resized();
    savePanel.open (&saveButton, processor.currentPreset, [this] (const torvel::PresetSaveWindow::SaveDetails& details) {
        return savePresetFromPanel (details);
    });
}

juce::Result CantifloraPluginWindow::savePresetFromPanel (const torvel::PresetSaveWindow::SaveDetails& details)
{
    // The panel has checked the place; a preset is never written outside the preset root all the same.
    if (! torvel::PresetPathRules::liesInside (details.file, productInfo.getPresetsFolder()))
        return juce::Result::fail ("Preset location is not valid");

    const auto path = details.file.getFullPathName();
    // The state and its metadata are one write: a save that fails leaves the library as it was.
    const auto written = processor.savePresetFile (path, [&details] (juce::XmlElement& state) {
        torvel::PresetMetadataFile::storeMetadata (state, details.rating, details.tags, details.author);
    });
    if (written.failed())
        return written;

    {
        const SavedStateWatch watch (processor);
        processor.currentPreset = path;
    }
    presetBox.setText (path, false, true);
    presetBrowser.setCurrentPresetFile (details.file);
    return juce::Result::ok();
}
