// The top bar's preset box bound to the browser: the box names the browser's current preset, its
// Prev and Next step through the visible presets and have the owner load them, and the browser
// follows the owner's current preset every 100 ms.
#include "PresetBrowser.h"

#include "../core/DiskPaths.h"

namespace torvel
{
namespace
{
constexpr int followIntervalMs = 100;
} // namespace

void PresetBrowser::bindPresetBox (ComboboxSubmenu& box, std::function<juce::String()> getter, std::function<void()> loadedCallback)
{
    boundBox = &box;
    currentPresetGetter = std::move (getter);
    presetLoadedCallback = std::move (loadedCallback);

    lastSeenPath = currentPresetGetter != nullptr ? currentPresetGetter() : juce::String();
    takeCurrentPresetPath (lastSeenPath);

    juce::Component::SafePointer<PresetBrowser> self (this);
    box.textProvider = [self]() -> juce::String { return self != nullptr ? self->currentPresetFile : juce::String(); };
    box.onNavigate = [self] (int delta) {
        if (self != nullptr)
            self->requestStep (delta);
    };
    box.onRefresh = [self] {
        if (self != nullptr)
            self->requestRescan();
    };
    box.setText ({}, false, false);

    startTimer (followIntervalMs);
}

void PresetBrowser::takeCurrentPresetPath (const juce::String& path)
{
    if (DiskPaths::isAbsolute (path))
    {
        setCurrentPresetFile (juce::File (path));
    }
    else
    {
        // Not a file (the processor's "(Init)" state): a name to show, no row to select.
        currentPresetFile = path;
        currentPresetName = path;
        filterAndSortLists();
        presetList.deselectAllRows();
    }
    if (boundBox != nullptr)
        boundBox->setText ({}, false, false);
}

void PresetBrowser::showCurrentPreset()
{
    filterAndSortLists();
    if (selectedPresetRow >= 0)
        presetList.selectRow (selectedPresetRow);
    else
        presetList.deselectAllRows();
    if (boundBox != nullptr)
        boundBox->setText ({}, false, false);
}

void PresetBrowser::followCurrentPreset()
{
    if (currentPresetGetter == nullptr || loadingPreset)
        return;
    const auto path = currentPresetGetter();
    if (path == lastSeenPath)
        return;
    lastSeenPath = path;
    takeCurrentPresetPath (path);
}

void PresetBrowser::timerCallback()
{
    followCurrentPreset();
}

bool PresetBrowser::callPresetLoaded (int stepDirection)
{
    juce::Component::SafePointer<PresetBrowser> self (this);
    const auto chosen = currentPresetFile;
    const auto loadCallback = presetLoadedCallback; // the owner may bind again while it loads
    loadingPreset = true;
    if (loadCallback != nullptr)
        loadCallback();
    if (self == nullptr)
        return false;
    loadingPreset = false;

    refusedStep = {};
    if (currentPresetGetter == nullptr)
        return true;
    lastSeenPath = currentPresetGetter();
    // The owner's preset is the one that sounds: when it did not take the chosen one (a file it
    // could not read, and has told the user so), the box and the list name its preset again.
    if (loadCallback != nullptr && lastSeenPath != chosen)
    {
        takeCurrentPresetPath (lastSeenPath);
        refusedStep = { chosen, currentPresetFile, stepDirection };
    }
    return true;
}

void PresetBrowser::requestStep (int delta)
{
    if (delta == 0)
        return;
    // A step starts from the preset that is really loaded.
    followCurrentPreset();
    pendingSteps.add (delta > 0 ? 1 : -1);

    if (isScanning())
        return;
    if (isScanComplete() && hasCompleteLibraryScan())
        applyPendingSteps();
    else
        reloadLibrary();
}

void PresetBrowser::applyPendingSteps()
{
    juce::Array<int> steps;
    steps.swapWith (pendingSteps);

    for (const auto step : steps)
    {
        const int n = visiblePresets.size();
        if (n == 0)
            return;

        const auto lastPositionOf = [this, n] (const juce::String& path) {
            int found = -1;
            for (int position = 0; position < n; ++position)
                if (entryAt (visiblePresets[position]).file.getFullPathName() == path)
                    found = position;
            return found;
        };
        // A step in the direction of one that was refused goes on past it, so that Next after a
        // preset that cannot be loaded reaches the one after it.
        const bool continuesRefusedStep = refusedStep.direction == step && refusedStep.from == currentPresetFile;
        int i = continuesRefusedStep ? lastPositionOf (refusedStep.chosen) : -1;
        if (i < 0)
            i = lastPositionOf (currentPresetFile);
        if (i < 0)
            i = step > 0 ? n - 1 : 0;

        for (int attempt = 0; attempt < n; ++attempt)
        {
            i = (i + step + n) % n;
            const auto file = entryAt (visiblePresets[i]).file;
            if (! file.existsAsFile())
                continue;

            currentPresetFile = file.getFullPathName();
            currentPresetName = file.getFileNameWithoutExtension();
            showCurrentPreset();
            presetList.scrollToEnsureRowIsOnscreen (i);
            if (! callPresetLoaded (step))
                return;
            break;
        }
    }
}
} // namespace torvel
