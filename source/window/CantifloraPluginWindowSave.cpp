// Saving a preset from the top bar: the Save Preset button opens the save panel over the window,
// and the panel's callback writes the processor's state and the metadata into the chosen file.
#include "CantifloraPluginWindow.h"
#include "SavedStateWatch.h"

#include "../core/CantifloraProcessor.h"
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
    const auto written = processor.savePresetFile (path);
    if (written.failed())
        return written;

    torvel::PresetBrowser::PresetMetadata metadata;
    metadata.rating = details.rating;
    metadata.tags = details.tags;
    metadata.author = details.author;
    const auto tagged = presetBrowser.writePresetMetadata (details.file, metadata);
    if (tagged.failed())
        return tagged;

    {
        const SavedStateWatch watch (processor);
        processor.currentPreset = path;
    }
    presetBox.setText (path, false, true);
    presetBrowser.setCurrentPresetFile (details.file);
    return juce::Result::ok();
}
