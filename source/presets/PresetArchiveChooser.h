#pragma once

#include "../controls/DesktopFileDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace torvel
{
/** The file dialogs of the preset archives: the desktop's own file dialog (DesktopFileDialog),
    launched asynchronously (nothing modal in a plug-in), or, while a test's stand-in is in force,
    that stand-in. The completion runs later on the message thread with the chosen file or folder,
    or with an empty file when the user cancelled; the caller's completion must hold only a weak
    reference to whatever it acts on and check the disk again before acting. A chosen path that is
    not UTF-8, a desktop without a dialog program, or a dialog program that could not be started
    (what failed, in the dialog's words) is told to the user in a message box, and the completion
    gets an empty file. Message thread. */
class PresetArchiveChooser
{
public:
    PresetArchiveChooser() = delete;

    /** What the caller asks for: the desktop dialog's own options. In save mode folders are
        selectable too; the parent may be deleted while the dialog is open. */
    using Request = DesktopFileDialog::Options;

    using Completion = std::function<void (const juce::File& chosen)>;

    /** Puts the dialog up and returns at once. The real dialog is kept in slot, replacing (and
        so closing) the one it held; a completion never called is destroyed with its dialog. */
    static void launch (std::unique_ptr<DesktopFileDialog>& slot, const Request& request, Completion completion);

    static constexpr const char* pathNotUtf8Text = "The chosen file's name or folder is not in UTF-8, so it cannot be opened. Rename it and choose it again.";
    static constexpr const char* noDialogText = "This desktop offers no file dialog: install zenity or kdialog.";

    /** Takes the dialogs in place of the desktop while it lives (tests). */
    class StandIn
    {
    public:
        StandIn();
        virtual ~StandIn();
        virtual void choose (const Request& request, Completion completion) = 0;

    private:
        StandIn* previous;

        JUCE_DECLARE_NON_COPYABLE (StandIn)
    };
};
} // namespace torvel
