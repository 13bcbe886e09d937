// Deleting the current preset from the top bar: only a preset file that lies in the library is
// ever offered for deletion, the user is asked first, and a confirmed delete moves the file to the
// freedesktop trash under the data home, or says why it could not.
#include "WindowTestSupport.h"

#include "controls/DesktopRecorder.h"
#include "controls/FreedesktopTrash.h"

#include <unistd.h>

namespace
{
class PluginWindowDelete : public windowtest::PluginWindowTest
{
protected:
    // Runs once the members below are built, so the preset's path is known. The short text is
    // enough, because the tests only check where the file goes and that its content survives.
    void SetUp() override
    {
        ASSERT_TRUE (preset.getParentDirectory().createDirectory());
        ASSERT_TRUE (preset.replaceWithText ("<CANTIFLORA/>"));
    }

    /** The editor opened with path as the processor's current preset. */
    void openWith (const juce::String& path)
    {
        // The old window is closed before the path changes, so the new one is built with it as the
        // current preset.
        editor.reset();
        organ.currentPreset = path;
        open();
        messagepump::drain();
    }

    // A click that leads to a question leaves a box in the recorder; one that is refused leaves
    // the recorder's list empty.
    void pressDelete()
    {
        window().deleteButton.triggerClick();
        messagepump::drain();
    }

    static void link (const juce::File& linkFile, const juce::File& target)
    {
        // Makes the folder when needed, as the link may be the first thing in it. Note that
        // symlink() takes the target first, the reverse of this helper's arguments.
        ASSERT_TRUE (linkFile.getParentDirectory().createDirectory());
        ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), linkFile.getFullPathName().toRawUTF8()), 0);
    }

    juce::File trash() const { return data.root().getChildFile ("Trash"); }

    controlstest::DesktopRecorder desktop;
    // The library root comes from the base fixture's data folder and must be declared before the
    // preset, whose path is built from it.
    juce::File root = data.presetRoot();
    juce::File preset = root.getChildFile ("Live/Warm Pipes.qmp");
};

TEST_F (PluginWindowDelete, NothingOutsideTheLibraryNorAnythingButAPresetFileIsOffered)
{
    const auto outside = data.root().getChildFile ("Elsewhere/Precious.qmp");
    ASSERT_TRUE (outside.getParentDirectory().createDirectory());
    ASSERT_TRUE (outside.replaceWithText ("<CANTIFLORA/>"));
    // One link to a file and one to a folder. Both paths lie in the library by name while the file
    // they reach lies outside it.
    link (root.getChildFile ("Live/Pointer.qmp"), outside);
    link (root.getChildFile ("Linked"), outside.getParentDirectory());
    const auto notes = root.getChildFile ("Live/Notes.txt");
    ASSERT_TRUE (notes.replaceWithText ("keep"));
    ASSERT_TRUE (root.getChildFile ("Live/Folder.qmp").createDirectory());

    // Six of these paths, from the climbing one to the missing one, begin with the library's root,
    // so comparing path text alone would accept them. They are refused for where they really lead,
    // for not being a preset file, or for not existing.
    struct Case
    {
        juce::String path;
        const char* what;
    } const cases[] = {
        { outside.getFullPathName(), "a preset outside the library" },
        { root.getFullPathName() + "/../../Elsewhere/Precious.qmp", "a path climbing out of the library" },
        { root.getChildFile ("Live/Pointer.qmp").getFullPathName(), "a link in the library to a file outside" },
        { root.getChildFile ("Linked/Precious.qmp").getFullPathName(), "a file in a linked folder outside" },
        { notes.getFullPathName(), "a file that is not a preset" },
        { root.getChildFile ("Live/Folder.qmp").getFullPathName(), "a folder named like a preset" },
        { root.getChildFile ("Live/Gone.qmp").getFullPathName(), "a preset that is not there" },
        { "(Init)", "no current preset file" },
        { "", "no current preset at all" },
    };
    for (const auto& c : cases)
    {
        openWith (c.path);
        pressDelete();
        EXPECT_TRUE (desktop.boxes.empty()) << c.what;
        // The lookup behind the button is also asked directly: an empty juce::File is its answer
        // for a path that may not be deleted.
        EXPECT_EQ (window().deletablePresetFile (c.path), juce::File()) << c.what;
    }
    EXPECT_TRUE (desktop.trashedFiles.empty());
    // After all the cases, the files themselves are still there and no trash folder has been
    // created.
    EXPECT_TRUE (outside.existsAsFile() && notes.existsAsFile());
    EXPECT_FALSE (trash().exists());
}

TEST_F (PluginWindowDelete, TheUserIsAskedFirstAndAConfirmedPresetGoesToTheTrashWithItsInfo)
{
    openWith (preset.getFullPathName());
    pressDelete();
    ASSERT_EQ (desktop.boxes.size(), 1u);
    // The reference is used only until the box is answered, because an answered box leaves the
    // recorder's list.
    const auto& box = desktop.boxes.front().box;
    EXPECT_EQ (box.title, "Delete Preset");
    EXPECT_EQ (box.text, "Are you sure you want to delete Warm Pipes from " + root.getChildFile ("Live").getFullPathName() + "?");
    EXPECT_EQ (box.buttons, torvel::DesktopServices::MessageBox::Buttons::okCancel);
    EXPECT_EQ (box.icon, juce::MessageBoxIconType::QuestionIcon);
    // Answer 0 is cancel and 1 is OK. The reaction is checked only after the messages have been
    // drained.
    desktop.answer (0);
    messagepump::drain();
    EXPECT_TRUE (preset.existsAsFile()) << "cancelled";
    EXPECT_TRUE (desktop.trashedFiles.empty());

    pressDelete();
    // Still one box, not two: the cancelled question has gone and the second press asked a new
    // one.
    ASSERT_EQ (desktop.boxes.size(), 1u);
    desktop.answer (1);
    messagepump::drain();
    EXPECT_FALSE (preset.exists());
    EXPECT_TRUE (desktop.boxes.empty()) << "nothing to report";
    // The trash keeps the file in files/ and a description in info/ under the same name with
    // .trashinfo added.
    const auto trashed = trash().getChildFile ("files/Warm Pipes.qmp");
    EXPECT_EQ (trashed.loadFileAsString(), "<CANTIFLORA/>");
    const auto info = juce::StringArray::fromLines (trash().getChildFile ("info/Warm Pipes.qmp.trashinfo").loadFileAsString());
    ASSERT_GE (info.size(), 3);
    EXPECT_EQ (info[0], "[Trash Info]");
    // The original path is percent-encoded in the description, so the space in "Warm Pipes"
    // becomes %20.
    EXPECT_EQ (info[1], "Path=" + preset.getFullPathName().replace (" ", "%20"));
    // "DeletionDate=" takes 13 characters and a date and time such as 2000-01-02T03:04:05 takes
    // 19, together 32. The T follows the ten characters of the date, at index 13 + 10 = 23.
    EXPECT_TRUE (info[2].startsWith ("DeletionDate=") && info[2].length() == 32 && info[2][23] == 'T') << info[2];

    // Nothing left to delete: the button asks nothing more.
    pressDelete();
    EXPECT_TRUE (desktop.boxes.empty());
}

TEST_F (PluginWindowDelete, AFailedMoveIsReportedAndTheFileStays)
{
    // Makes the recorder's trash refuse the file with this text, which must then appear in the
    // message to the user.
    desktop.trashFailure = "The trash is full";
    openWith (preset.getFullPathName());
    pressDelete();
    desktop.answer (1);
    messagepump::drain();
    EXPECT_TRUE (preset.existsAsFile());
    // The confirmation has been answered and removed, so the one box left is the warning about the
    // failure.
    ASSERT_EQ (desktop.boxes.size(), 1u);
    const auto& box = desktop.boxes.front().box;
    EXPECT_EQ (box.title, "Delete Preset");
    EXPECT_EQ (box.icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_TRUE (box.text.contains ("Warm Pipes") && box.text.contains ("The trash is full")) << box.text;
}

TEST_F (PluginWindowDelete, TheDiskIsCheckedAgainWhenTheAnswerComes)
{
    // While the box was open the preset was replaced with a link to a file outside the library.
    const auto outside = data.root().getChildFile ("Precious.qmp");
    ASSERT_TRUE (outside.replaceWithText ("<CANTIFLORA/>"));
    openWith (preset.getFullPathName());
    pressDelete();
    // The path was acceptable when the button was pressed and is not any more. Checking only
    // before the question would send whatever now lies there to the trash.
    ASSERT_TRUE (preset.deleteFile());
    link (preset, outside);
    desktop.answer (1);
    messagepump::drain();
    EXPECT_TRUE (desktop.trashedFiles.empty());
    // Neither the link nor the file it points to may be touched.
    EXPECT_TRUE (preset.isSymbolicLink() && outside.existsAsFile());

    // The window closed while the box was open: nothing happens either.
    ASSERT_TRUE (preset.deleteFile() && preset.replaceWithText ("<CANTIFLORA/>"));
    openWith (preset.getFullPathName());
    pressDelete();
    // The answer below reaches a callback whose window no longer exists, so the callback must
    // notice that and do nothing.
    editor.reset();
    desktop.answer (1);
    messagepump::drain();
    EXPECT_TRUE (preset.existsAsFile());
    EXPECT_TRUE (desktop.trashedFiles.empty());
}

TEST_F (PluginWindowDelete, PastedSettingsApplyTheirValuesButNeverTheirPresetPath)
{
    organ.params.volume->setValueNotifyingHost (0.8f);
    // The state is taken with the volume at 0.8. The volume is set to 0.2 before each way of
    // applying it, so a return to 0.8 can only come from the state.
    auto state = organ.createStateXml();
    ASSERT_NE (state, nullptr);
    // A state from anywhere may name any file as its preset.
    state->setAttribute ("Preset", data.root().getChildFile ("Elsewhere/Precious.qmp").getFullPathName());
    organ.currentPreset = preset.getFullPathName();
    organ.params.volume->setValueNotifyingHost (0.2f);

    juce::SystemClipboard::copyTextToClipboard (state->toString());
    organ.pasteStateFromClipboard();
    EXPECT_NEAR (organ.params.volume->getValue(), 0.8f, 1.0e-4f) << "pasted";
    // The current preset is what the Delete button acts on, so a pasted text must not be able to
    // choose it.
    EXPECT_EQ (organ.currentPreset, preset.getFullPathName());
    organ.params.volume->setValueNotifyingHost (0.2f);
    // The same rule for the text applied directly, without the clipboard.
    EXPECT_TRUE (organ.applyStateText (state->toString()));
    EXPECT_EQ (organ.currentPreset, preset.getFullPathName());
    EXPECT_NEAR (organ.params.volume->getValue(), 0.8f, 1.0e-4f);
}
} // namespace
