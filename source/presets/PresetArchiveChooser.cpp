#include "PresetArchiveChooser.h"

#include "../controls/DesktopServices.h"

namespace torvel
{
namespace
{
PresetArchiveChooser::StandIn* standInInForce = nullptr;

/** What the user is told of a dialog's answer; empty when nothing. */
juce::String textToTell (const DesktopFileDialog::Answer& answer)
{
    switch (answer.outcome)
    {
        case DesktopFileDialog::Outcome::pathNotUtf8:
            return PresetArchiveChooser::pathNotUtf8Text;
        case DesktopFileDialog::Outcome::noDialogProgram:
            return PresetArchiveChooser::noDialogText;
        case DesktopFileDialog::Outcome::couldNotStart:
            return answer.problem;
        case DesktopFileDialog::Outcome::chosen:
        case DesktopFileDialog::Outcome::cancelled:
            break;
    }
    return {};
}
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
    slot = DesktopFileDialog::launch (request, [completion = std::move (completion), title = request.title, parent = juce::Component::SafePointer<juce::Component> (request.parent)] (const DesktopFileDialog::Answer& answer) {
        if (const auto text = textToTell (answer); text.isNotEmpty())
        {
            DesktopServices::MessageBox box;
            box.icon = juce::MessageBoxIconType::WarningIcon;
            box.title = title;
            box.text = text;
            // Null once the parent was deleted, since the lambda holds it through a SafePointer.
            box.associatedComponent = parent.getComponent();
            DesktopServices::current().showMessageBox (box, nullptr);
        }
        // Every outcome but chosen yields an empty file, after its message if it has one.
        if (completion)
            completion (answer.outcome == DesktopFileDialog::Outcome::chosen ? answer.file : juce::File());
    });
}
} // namespace torvel
