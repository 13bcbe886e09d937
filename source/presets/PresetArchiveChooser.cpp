#include "PresetArchiveChooser.h"

namespace torvel
{
namespace
{
PresetArchiveChooser::StandIn* standInInForce = nullptr;
} // namespace

PresetArchiveChooser::StandIn::StandIn()
    : previous (standInInForce)
{
    standInInForce = this;
}

PresetArchiveChooser::StandIn::~StandIn()
{
    standInInForce = previous;
}

void PresetArchiveChooser::launch (std::unique_ptr<juce::FileChooser>& slot, const Request& request, Completion completion)
{
    slot.reset();
    if (standInInForce != nullptr)
    {
        standInInForce->choose (request, std::move (completion));
        return;
    }

    constexpr bool useNativeDialog = true;
    constexpr bool treatPackagesAsFolders = false;
    slot = std::make_unique<juce::FileChooser> (request.title, request.initialFileOrFolder, request.filePatterns, useNativeDialog, treatPackagesAsFolders, request.parent);

    // No overwrite warning: the caller asks itself, after it has settled the final name.
    const int flags = request.saving ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::canSelectDirectories | juce::FileBrowserComponent::filenameBoxIsReadOnly
                                     : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    slot->launchAsync (flags, [completion = std::move (completion)] (const juce::FileChooser& chooser) {
        if (completion)
            completion (chooser.getResult());
    });
}
} // namespace torvel
