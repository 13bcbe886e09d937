#include "PresetArchiveChooser.h"

#include "../controls/DesktopServices.h"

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

void PresetArchiveChooser::launch (std::unique_ptr<DesktopFileDialog>& slot, const Request& request, Completion completion)
{
    slot.reset();
    if (standInInForce != nullptr)
    {
        standInInForce->choose (request, std::move (completion));
        return;
    }

    // No overwrite warning: the caller asks itself, after it has settled the final name.
    slot = DesktopFileDialog::launch (request, [completion = std::move (completion), title = request.title, parent = juce::Component::SafePointer<juce::Component> (request.parent)] (DesktopFileDialog::Outcome outcome, const juce::File& file) {
        if (outcome == DesktopFileDialog::Outcome::pathNotUtf8 || outcome == DesktopFileDialog::Outcome::noDialogProgram)
        {
            DesktopServices::MessageBox box;
            box.icon = juce::MessageBoxIconType::WarningIcon;
            box.title = title;
            box.text = outcome == DesktopFileDialog::Outcome::pathNotUtf8 ? pathNotUtf8Text : noDialogText;
            box.associatedComponent = parent.getComponent();
            DesktopServices::current().showMessageBox (box, nullptr);
        }
        if (completion)
            completion (outcome == DesktopFileDialog::Outcome::chosen ? file : juce::File());
    });
}
} // namespace torvel
