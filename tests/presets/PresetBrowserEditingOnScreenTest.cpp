// Editing in the real browser on the (virtual) display with the display's own pointer and
// keyboard (xdotool): renaming a preset in place by double-click, typing and Return, and adding a
// bank through the name field over the BANKS title. Run under xvfb-run, alone.
#include "BrowserOnScreenFixture.h"
#include "controls/Snapshot.h"

namespace
{
// Both presets are on disk before openBrowser() runs. The test then sends real pointer and key
// events through xdotool and polls with messagepump::until wherever the next step depends on their
// effect, because the events reach the browser only while its message loop runs.
struct PresetEditingUnderTheRealPointer : presetstest::BrowserOnScreenFixture
{
    juce::File warm, air;

    PresetEditingUnderTheRealPointer()
    {
        warm = write ("User/Warm.qmp");
        air = write ("User/Air.qmp");
        openBrowser();
    }

    // Returns a row on display, which is what onRow() needs, not an index into the entries: each
    // visible row holds such an index and is resolved through it. The result is -1 when the file
    // is not among the visible presets.
    int rowOf (const juce::File& file) const
    {
        const auto& visible = browser->getVisiblePresets();
        for (int row = 0; row < visible.size(); ++row)
            if (browser->getPresetEntries()[visible[row]].file == file)
                return row;
        return -1;
    }
};

TEST_F (PresetEditingUnderTheRealPointer, RenameInPlaceAndAddABankWithClicksAndKeys)
{
    const int row = rowOf (warm);
    ASSERT_GE (row, 0);
    ASSERT_TRUE (realpointer::moveTo (onRow (row, 60)));
    ASSERT_TRUE (realpointer::xdotool ({ "click", "--repeat", "2", "--delay", "80", "1" }));
    // Keys go to whatever holds the keyboard focus, so the test waits for a focused editor and not
    // just a visible one.
    ASSERT_TRUE (messagepump::until ([this] { return browser->cellEditor.isVisible() && browser->cellEditor.hasKeyboardFocus (true); }));
    // Selecting the old name makes the typed text replace it instead of being added to it.
    ASSERT_TRUE (realpointer::xdotool ({ "key", "ctrl+a" }));
    ASSERT_TRUE (realpointer::xdotool ({ "type", "--delay", "30", "Hearth" }));
    ASSERT_TRUE (realpointer::xdotool ({ "key", "Return" }));
    const auto renamed = root.getChildFile ("User/Hearth.qmp");
    // xdotool returning does not mean the Return was handled, so the new file is polled for. Once
    // it exists, the checks on the old file and the editor can run at once.
    ASSERT_TRUE (messagepump::until ([&] { return renamed.existsAsFile(); }));
    EXPECT_FALSE (warm.exists());
    EXPECT_FALSE (browser->cellEditor.isVisible());

    ASSERT_TRUE (realpointer::moveTo (browser->addBankButton.getScreenBounds().getCentre()));
    ASSERT_TRUE (realpointer::click (1));
    ASSERT_TRUE (messagepump::until ([this] { return browser->locationNameField.isVisible() && browser->locationNameField.hasKeyboardFocus (true); }));
    controlstest::saveSnapshot (*window, "preset-browser-new-bank.png");
    ASSERT_TRUE (realpointer::xdotool ({ "type", "--delay", "30", "Strings" }));
    // All seven letters must have arrived before Return is sent, or a shortened name could be
    // committed.
    ASSERT_TRUE (messagepump::until ([this] { return browser->locationNameField.getText() == "Strings"; }));
    ASSERT_TRUE (realpointer::xdotool ({ "key", "Return" }));
    ASSERT_TRUE (messagepump::until ([this] { return root.getChildFile ("Strings").isDirectory(); }));
    // The folder can exist before the browser has listed it, so the end of the scan and the
    // selection of the new bank are awaited together.
    ASSERT_TRUE (messagepump::until ([this] { return browser->isScanComplete() && browser->getSelectedBank() == "Strings"; }));
    EXPECT_FALSE (browser->locationNameField.isVisible());
    EXPECT_TRUE (desktop.boxes.empty());

    browser->setSelectedBank (torvel::PresetBrowser::allPresetsName);
    messagepump::drain();
    controlstest::saveSnapshot (*window, "preset-browser-after-edits.png");
}
} // namespace
