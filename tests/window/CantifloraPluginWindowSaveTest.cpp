// Saving a preset from the plug-in window: the top bar's Save Preset button opens the save panel,
// the panel's save writes the processor's state and the metadata into the chosen file, which loads
// back and becomes the current preset; then the same with the display's own pointer and keys.
#include "WindowTestSupport.h"

#include "controls/DesktopRecorder.h"
#include "controls/RealPointer.h"
#include "controls/Snapshot.h"
#include "presets/PresetPathRules.h"

#include <csignal>
#include <sys/resource.h>

namespace
{
using Rect = juce::Rectangle<int>;

// Adds the save panel, a recorder of message boxes and the preset folder to the window fixture.
// The helpers deliver pending messages themselves, so a test can check the outcome on its next
// line.
class PluginWindowSave : public windowtest::PluginWindowTest
{
protected:
    torvel::PresetSaveWindow& panel() const { return window().savePanel; }

    /** Presses a top-bar or panel button as a click does and delivers what follows. */
    static void press (juce::Button& button)
    {
        // triggerClick only posts the click; the button's handler runs while the messages are
        // drained.
        button.triggerClick();
        messagepump::drain();
    }

    static void type (juce::TextEditor& field, const juce::String& text)
    {
        // Passing true makes the field report the change to its listeners, as real typing would.
        field.setText (text, true);
        messagepump::drain();
    }

    // Message boxes land in its boxes list, where a test reads their title and text and answers
    // them by button number.
    controlstest::DesktopRecorder desktop;
    juce::File root = data.presetRoot();
};

TEST_F (PluginWindowSave, TheSaveButtonOpensThePanelAndASavedPresetLoadsBackWithItsMetadata)
{
    open();
    organ.params.volume->setValueNotifyingHost (0.23f);
    // This point lies outside the panel's rectangle (x 290 to 610, y 182 to 443), so later it
    // shows the window through the shade alone.
    const auto before = editor->createComponentSnapshot (editor->getLocalBounds()).getPixelAt (100, 600);
    press (window().saveButton);
    ASSERT_TRUE (panel().isVisible());
    EXPECT_EQ (panel().getBounds(), Rect (0, 0, 900, 626));
    EXPECT_EQ (panel().getPanelBounds(), Rect (290, 182, 320, 261));
    EXPECT_EQ (panel().presetRoot, root);
    // The shade reaches its full strength only at the end of the fade, so the pixel must not be
    // read earlier.
    ASSERT_TRUE (messagepump::until ([this] { return panel().getAlpha() >= 1.0f; })) << "faded in";
    controlstest::saveSnapshot (*editor, "preset-save-window.png");
    const auto shaded = editor->createComponentSnapshot (editor->getLocalBounds()).getPixelAt (100, 600);
    // A black shade of alpha 71/255 lets about 72% of the red through: 100 becomes about 72, give
    // or take 3.
    EXPECT_NEAR (shaded.getRed(), before.getRed() * (1.0f - 0x47 / 255.0f), 3.0f) << "the window lies in the shade";

    type (panel().nameField, "Night Drive");
    // The synchronous notification lets the panel react to the choice before the new bank's name
    // is typed.
    panel().bankBox.setSelectedId (panel().newBankItemId, juce::sendNotificationSync);
    type (panel().newBankField, "Live");
    panel().ratingSelector.setRating (3);
    // The spaces around the tag are deliberate: the metadata read back below must be trimmed to
    // "warm".
    type (panel().tagsField, " warm ");
    type (panel().authorField, "Ada");
    // Set by hand for the picture; the save that follows must go through in spite of it.
    panel().statusLabel.setText ("Choose a bank", juce::dontSendNotification);
    controlstest::saveSnapshot (*editor, "preset-save-window-new-bank.png");
    press (panel().saveButton);

    const auto saved = root.getChildFile ("Live/Night Drive.qmp");
    ASSERT_TRUE (saved.existsAsFile()) << panel().statusLabel.getText();
    EXPECT_FALSE (panel().isVisible());
    // A new file replaces nothing, so no question may be asked.
    EXPECT_TRUE (desktop.boxes.empty());
    EXPECT_EQ (organ.currentPreset, saved.getFullPathName());
    EXPECT_EQ (window().presetBrowser.getCurrentPresetPath(), saved.getFullPathName());

    const auto metadata = torvel::PresetBrowser::readPresetMetadata (saved);
    EXPECT_EQ (metadata.rating, 3);
    EXPECT_EQ (metadata.tags, "warm");
    EXPECT_EQ (metadata.author, "Ada");

    // A second processor has never seen these values, so a match can only come from the file.
    std::unique_ptr<juce::AudioProcessor> other { createPluginFilter() };
    auto& otherOrgan = dynamic_cast<CantifloraProcessor&> (*other);
    ASSERT_TRUE (otherOrgan.loadPresetFile (saved.getFullPathName()));
    EXPECT_NEAR (otherOrgan.params.volume->getValue(), 0.23f, 1.0e-4f);
    EXPECT_EQ (otherOrgan.currentPreset, saved.getFullPathName());

    // Opened again, the panel proposes the saved preset with its metadata.
    press (window().saveButton);
    EXPECT_EQ (panel().nameField.getText(), "Night Drive");
    EXPECT_EQ (panel().bankBox.getText(), "Live");
    EXPECT_EQ (panel().ratingSelector.getRating(), 3);
    EXPECT_EQ (panel().authorField.getText(), "Ada");
}

TEST_F (PluginWindowSave, TheWindowWritesNoPresetOutsideThePresetRootAndAFailureChangesNothing)
{
    open();
    const auto before = organ.currentPreset;
    const auto browserBefore = window().presetBrowser.getCurrentPresetPath();
    torvel::PresetSaveWindow::SaveDetails details;
    details.file = data.root().getChildFile ("Outside.qmp");
    details.folder = data.root();
    details.name = "Outside";
    details.bank = "User";
    // Handing the details straight to the window passes the panel by, so the refusal has to come
    // from the window's own save.
    const auto result = window().savePresetFromPanel (details);
    EXPECT_TRUE (result.failed());
    EXPECT_EQ (result.getErrorMessage(), "Preset location is not valid");
    EXPECT_FALSE (details.file.exists());
    EXPECT_EQ (organ.currentPreset, before);
    EXPECT_EQ (window().presetBrowser.getCurrentPresetPath(), browserBefore);
}

/** While it lives, no file of this process grows past maxBytes: a write beyond fails with EFBIG
    (SIGXFSZ ignored), as one on a full disk fails with ENOSPC, part way through. */
class ScopedFileSizeLimit
{
public:
    // The limit holds for the whole process, so any other file written in the meantime is capped
    // too. Keep the scope to the one save under test.
    explicit ScopedFileSizeLimit (rlim_t maxBytes)
    {
        getrlimit (RLIMIT_FSIZE, &previous);
        // Left at its default, this signal would end the process at the first write past the
        // limit. It is ignored before the limit drops, so there is no moment in which it could
        // strike.
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        auto limit = previous;
        // Only the soft limit is lowered. The hard limit stays, which is what allows an ordinary
        // process to raise the soft one again in the destructor.
        limit.rlim_cur = maxBytes;
        setrlimit (RLIMIT_FSIZE, &limit);
    }

    ~ScopedFileSizeLimit()
    {
        // The limit is lifted before the old handler returns, in the reverse order of the
        // constructor, so the default action never meets the low limit.
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};

/** Every file below folder with its bytes, one per line. */
juce::String filesAndBytesBelow (const juce::File& folder)
{
    // Folders are not listed, so an empty one left behind would go unnoticed; a stray working file
    // would not.
    juce::StringArray lines;
    for (const auto& item : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles, juce::File::FollowSymlinks::no))
        lines.add (item.getFile().getRelativePathFrom (folder) + " = " + item.getFile().loadFileAsString());
    // Directory iteration promises no order, so the lines are sorted to make two listings
    // comparable as text.
    lines.sort (false);
    return lines.joinIntoString ("\n");
}

// The parameter says whether a preset of the same name is already there: true replaces it, false
// writes a new file.
class PresetSaveOnAFullDisk : public PluginWindowSave, public testing::WithParamInterface<bool>
{
};

TEST_P (PresetSaveOnAFullDisk, IsToldAndLeavesTheLibraryAsItWas)
{
    const bool replacesAPreset = GetParam();
    const auto saved = root.getChildFile ("Live/Full Disk.qmp");
    saved.getParentDirectory().createDirectory();
    if (replacesAPreset)
        saved.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Cantiflora_SETTINGS Volume=\"0.1\"/>\n");
    open();
    // Taken after the window has opened, so anything written by opening it is already part of the
    // listing.
    const auto before = filesAndBytesBelow (root);
    press (window().saveButton);
    type (panel().nameField, "Full Disk");
    panel().bankBox.setSelectedId (panel().newBankItemId, juce::sendNotificationSync);
    type (panel().newBankField, "Live");
    // The last character takes two bytes in UTF-8, so fromUTF8 is needed to read the literal
    // correctly.
    type (panel().authorField, juce::String::fromUTF8 ("Zo\xc3\xab"));

    {
        // The organ's state is about 3 KB: the write stops a third of the way.
        const ScopedFileSizeLimit limit (1024);
        press (panel().saveButton);
        // When a preset would be replaced, nothing is written until the question is answered. The
        // answer must therefore be given while the limit still holds, or the write would find room
        // and succeed.
        if (replacesAPreset)
        {
            ASSERT_EQ (desktop.boxes.size(), 1u);
            EXPECT_EQ (desktop.boxes[0].box.title, "Overwrite Preset");
            desktop.answer (1);
            messagepump::drain();
        }
    }

    // The overwrite question has been answered and is gone, so the one box left is the error.
    ASSERT_EQ (desktop.boxes.size(), 1u);
    EXPECT_EQ (desktop.boxes[0].box.title, "Problem saving preset");
    EXPECT_EQ (desktop.boxes[0].box.text, "The preset file could not be written.");
    EXPECT_TRUE (panel().isVisible()) << "the panel stays open to try again";
    // When a preset is being replaced this also proves that its old bytes survive a write that
    // stops part way.
    EXPECT_EQ (filesAndBytesBelow (root), before) << "no preset, empty or cut short, and no working file";
    EXPECT_NE (organ.currentPreset, saved.getFullPathName());
    desktop.answer (1);

    // With room on the disk the same save goes through, its text beyond ASCII in UTF-8.
    press (panel().saveButton);
    // The old file is still there, so the question comes again; the earlier OK does not carry over
    // to a second try.
    if (replacesAPreset)
        desktop.answer (1);
    messagepump::drain();
    EXPECT_TRUE (desktop.boxes.empty());
    EXPECT_EQ (organ.currentPreset, saved.getFullPathName());
    // The file must hold the character itself, so an escaped form such as a numeric entity would
    // fail here even if it read back correctly.
    EXPECT_TRUE (saved.loadFileAsString().contains (juce::String::fromUTF8 ("author=\"Zo\xc3\xab\"")));
    EXPECT_EQ (torvel::PresetBrowser::readPresetMetadata (saved).author, juce::String::fromUTF8 ("Zo\xc3\xab"));
}

INSTANTIATE_TEST_SUITE_P (Presets, PresetSaveOnAFullDisk, testing::Values (false, true), [] (const auto& testInfo) { return testInfo.param ? "replacing_a_preset" : "a_new_preset"; });

class PresetSaveUnderTheRealPointer : public PluginWindowSave
{
protected:
    void show() { showOnDisplay ({ 100, 100 }); }

    static bool clickOn (juce::Component& component)
    {
        // If the pointer cannot be moved, the click is not sent, so it cannot land on something
        // else.
        return realpointer::moveTo (component.getScreenBounds().getCentre()) && realpointer::click (1);
    }

    ~PresetSaveUnderTheRealPointer() override
    {
        // An ASSERT can leave a test early, so the button is released here and cannot stay held
        // into the next test.
        realpointer::xdotool ({ "mouseup", "1" });
        messagepump::drain();
    }
};

TEST_F (PresetSaveUnderTheRealPointer, ANameTypedIntoThePanelIsSavedByAClickOnSaveAndByReturn)
{
    show();
    ASSERT_TRUE (clickOn (window().saveButton));
    // Keys go to whatever has the focus, so typing must wait until the name field owns it.
    ASSERT_TRUE (messagepump::until ([this] { return panel().isVisible() && panel().nameField.hasKeyboardFocus (true); }));
    // With the whole name selected, the first typed letter replaces it instead of adding to it.
    EXPECT_EQ (panel().nameField.getHighlightedRegion().getLength(), panel().nameField.getText().length()) << "the proposed name is selected";

    ASSERT_TRUE (realpointer::xdotool ({ "type", "--delay", "30", "Night Drive" }));
    ASSERT_TRUE (messagepump::until ([this] { return panel().nameField.getText() == "Night Drive"; })) << panel().nameField.getText();
    ASSERT_TRUE (clickOn (panel().saveButton));
    // No bank is chosen in this test, so the preset goes to the bank the panel proposes, User.
    const auto saved = root.getChildFile ("User/Night Drive.qmp");
    ASSERT_TRUE (messagepump::until ([&saved] { return saved.existsAsFile(); })) << panel().statusLabel.getText();
    ASSERT_TRUE (messagepump::until ([this] { return ! panel().isVisible(); }));
    EXPECT_EQ (organ.currentPreset, saved.getFullPathName());

    // Again with Return: the same name asks before replacing the preset, and OK replaces it.
    ASSERT_TRUE (clickOn (window().saveButton));
    ASSERT_TRUE (messagepump::until ([this] { return panel().isVisible() && panel().nameField.hasKeyboardFocus (true); }));
    EXPECT_EQ (panel().nameField.getText(), "Night Drive");
    ASSERT_TRUE (realpointer::xdotool ({ "key", "Return" }));
    ASSERT_TRUE (messagepump::until ([this] { return ! desktop.boxes.empty(); }));
    EXPECT_EQ (desktop.boxes[0].box.title, "Overwrite Preset");
    // The file is swapped while the question is still open. The pending OK was given for the old
    // file, so it must not destroy the new one without asking again.
    saved.deleteFile();
    saved.replaceWithText ("<Cantiflora_SETTINGS/>");
    desktop.answer (1);
    ASSERT_TRUE (messagepump::until ([this] { return ! desktop.boxes.empty(); })) << "the file changed meanwhile: asked again";
    desktop.answer (1);
    ASSERT_TRUE (messagepump::until ([this] { return ! panel().isVisible(); })) << panel().statusLabel.getText();
    EXPECT_EQ (torvel::PresetBrowser::readPresetMetadata (saved).rating, 0);
    EXPECT_GT (saved.getSize(), 100) << "the processor's state, not the stand-in";

    // Escape closes the panel without saving.
    ASSERT_TRUE (clickOn (window().saveButton));
    ASSERT_TRUE (messagepump::until ([this] { return panel().isVisible() && panel().nameField.hasKeyboardFocus (true); }));
    ASSERT_TRUE (realpointer::xdotool ({ "type", "--delay", "30", "Unsaved" }));
    ASSERT_TRUE (realpointer::xdotool ({ "key", "Escape" }));
    ASSERT_TRUE (messagepump::until ([this] { return ! panel().isVisible(); }));
    // The typed name had replaced the proposed one, so this is the file that a save would have
    // made.
    EXPECT_FALSE (root.getChildFile ("User/Unsaved.qmp").exists());
}
} // namespace
