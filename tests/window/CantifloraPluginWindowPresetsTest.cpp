// The top bar's preset box and the preset browser in the editor: a click on the box opens the
// browser over the window, a preset picked there or by Prev and Next is loaded into the processor
// and shown by the controls, and a preset loaded some other way is followed. The box, bound to the
// browser, sends no change message; one sent all the same loads the preset the box names.
#include "WindowTestSupport.h"
#include "controls/DesktopRecorder.h"
#include "controls/MouseEvents.h"

#include <functional>
#include <string>

namespace
{
using windowtest::PluginWindowTest;

struct PluginWindowPresetsTest : PluginWindowTest
{
    // Empty until writePresets() has run, so a test calls that before it uses either file.
    juce::File bright, dark;

    /** Two presets of the user bank that differ in Volume. */
    void writePresets()
    {
        const auto root = data.presetRoot();
        bright = root.getChildFile ("User/Bright.qmp");
        dark = root.getChildFile ("User/Dark.qmp");
        bright.getParentDirectory().createDirectory();
        // Saving takes the parameters as they are at that moment, so the volume is set before each
        // save: 0.2 for Bright and 0.7 for Dark.
        organ.params.volume->setValueNotifyingHost (0.2f);
        ASSERT_TRUE (organ.savePresetFile (bright.getFullPathName()).wasOk());
        organ.params.volume->setValueNotifyingHost (0.7f);
        ASSERT_TRUE (organ.savePresetFile (dark.getFullPathName()).wasOk());
        // Left at a value that neither preset has, so that loading either one shows in the volume.
        organ.params.volume->setValueNotifyingHost (0.5f);
    }

    void openBrowserFromTheBox()
    {
        auto& w = window();
        w.presetBox.mouseDown (controlstest::mouseAt (w.presetBox, { 20.0f, 10.0f }));
        // The presets are listed by a scan that goes on after the click. Rows can be looked up
        // only once it is complete.
        ASSERT_TRUE (messagepump::until ([&w] { return w.presetBrowser.isScanComplete(); }));
    }

    // The row of file in the list as now filtered, or -1 when it is not shown. Choosing another
    // bank can change the rows, so a row is asked for after setSelectedBank() and not kept across
    // it.
    int rowOf (const juce::File& file)
    {
        auto& browser = window().presetBrowser;
        // Two steps lead to a file: the row gives an index from the visible presets, and that
        // index gives the entry among all presets.
        for (int row = 0; row < browser.getVisiblePresets().size(); ++row)
            if (browser.getPresetEntries()[browser.getVisiblePresets()[row]].file == file)
                return row;
        return -1;
    }
};

TEST_F (PluginWindowPresetsTest, TheBoxOpensTheBrowserOverTheWindowAndAPickedPresetIsLoaded)
{
    writePresets();
    open();
    auto& w = window();
    auto& browser = w.presetBrowser;
    EXPECT_FALSE (browser.isVisible());

    openBrowserFromTheBox();
    EXPECT_TRUE (browser.isVisible());
    EXPECT_EQ (browser.getBounds(), juce::Rectangle<int> (0, 0, 900, 626));
    // The panel of 850 by 500 is centred in the window: (900 - 850) / 2 = 25 and (626 - 500) / 2 =
    // 63.
    EXPECT_EQ (browser.getPanelBounds(), juce::Rectangle<int> (25, 63, 850, 500));

    const int row = rowOf (dark);
    ASSERT_GE (row, 0);
    // The list's model is called as the list box would call it. The preset is loaded inside this
    // call, so the checks below need no wait.
    browser.getPresetList().getModel()->listBoxItemClicked (row, controlstest::mouseAt (browser, { 60.0f, 10.0f }));
    EXPECT_EQ (organ.currentPreset, dark.getFullPathName());
    EXPECT_NEAR (organ.params.volume->getValue(), 0.7f, 0.01f);
    EXPECT_NEAR (w.volumeKnob.getValue(), 0.7, 0.01) << "the controls show the preset at once";
    // The box shows the bare name, while its text holds the full path that identifies the file.
    EXPECT_EQ (w.presetBox.getLabelText(), "Dark");
    EXPECT_EQ (w.presetBox.getText(), dark.getFullPathName());

    // True means that the browser used the key. Its disappearance is waited for, as it need not be
    // finished when the call returns.
    EXPECT_TRUE (browser.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    ASSERT_TRUE (messagepump::until ([&browser] { return ! browser.isVisible(); }));
}

TEST_F (PluginWindowPresetsTest, PrevAndNextLoadTheNeighbouringPresetsOfTheBrowser)
{
    writePresets();
    ASSERT_TRUE (organ.loadPresetFile (bright.getFullPathName()));
    open();
    auto& w = window();
    openBrowserFromTheBox();
    // Keeps the stepping within the two presets of this bank.
    w.presetBrowser.setSelectedBank ("User");

    const struct
    {
        juce::Button* button;
        juce::File* expected;
        // From Bright, Next goes to Dark; Next again wraps round from the last preset to Bright;
        // Prev then wraps from the first one back to Dark.
        float volume;
    } steps[] = { { &w.nextButton, &dark, 0.7f }, { &w.nextButton, &bright, 0.2f }, { &w.prevButton, &dark, 0.7f } };
    for (const auto& step : steps)
    {
        step.button->triggerClick();
        // triggerClick() only posts the click, so the load happens later, in the message loop.
        ASSERT_TRUE (messagepump::until ([this, &step] { return organ.currentPreset == step.expected->getFullPathName(); })) << step.button->getTitle();
        EXPECT_NEAR (organ.params.volume->getValue(), step.volume, 0.01f);
        EXPECT_EQ (w.presetBox.getLabelText(), step.expected->getFileNameWithoutExtension());
    }
}

TEST_F (PluginWindowPresetsTest, APresetLoadedByTheHostIsFollowedByTheBrowserAndTheBox)
{
    writePresets();
    open();
    auto& w = window();
    openBrowserFromTheBox();
    // Loaded on the processor itself, past the browser and the box. They find out afterwards,
    // which is why the next line waits for the browser's path to change.
    ASSERT_TRUE (organ.loadPresetFile (bright.getFullPathName()));
    ASSERT_TRUE (messagepump::until ([&w, this] { return w.presetBrowser.getCurrentPresetPath() == bright.getFullPathName(); }));
    EXPECT_EQ (w.presetBox.getLabelText(), "Bright");
    const int row = rowOf (bright);
    EXPECT_EQ (w.presetBrowser.getPresetList().getSelectedRow(), row);
}

TEST_F (PluginWindowPresetsTest, TheBoundBoxSendsNoChangeAndAChangeFromItLoadsItsPresetAtOnce)
{
    writePresets();
    ASSERT_TRUE (organ.loadPresetFile (bright.getFullPathName()));
    open();
    auto& w = window();

    struct ChangeCount : juce::ChangeListener
    {
        // Counts the messages and does nothing else, so listening does not alter what the box
        // does.
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } changes;
    w.presetBox.addChangeListener (&changes);
    openBrowserFromTheBox();
    w.presetBrowser.setSelectedBank ("User");
    w.nextButton.triggerClick();
    ASSERT_TRUE (messagepump::until ([this] { return organ.currentPreset == dark.getFullPathName(); }));
    w.presetBrowser.getPresetList().getModel()->listBoxItemClicked (rowOf (bright), controlstest::mouseAt (w.presetBrowser, { 60.0f, 10.0f }));
    EXPECT_EQ (organ.currentPreset, bright.getFullPathName());
    // A change message can be sent asynchronously. The queue is emptied while the listener is
    // still attached, so that a late message would be counted too.
    messagepump::drain();
    w.presetBox.removeChangeListener (&changes);
    EXPECT_EQ (changes.count, 0) << "stepping and picking load through the browser";

    // The routing window's change messages load nothing.
    organ.params.volume->setValueNotifyingHost (0.5f);
    // A load of the current preset would set the volume to Bright's 0.2, so the 0.5 set just
    // before tells whether one took place.
    w.routingWindow.sendSynchronousChangeMessage();
    EXPECT_NEAR (organ.params.volume->getValue(), 0.5f, 1.0e-6f);

    // The box names the current preset: a change from it loads that file again, and the knob shows
    // it with no refresh tick in between.
    w.volumeKnob.setValue (0.5, juce::dontSendNotification);
    // Sent synchronously: the file is loaded and the knob moved before this call returns. The knob
    // was set to 0.5 without a notification, so 0.2 can only come from this load.
    w.presetBox.sendSynchronousChangeMessage();
    EXPECT_EQ (organ.currentPreset, bright.getFullPathName());
    EXPECT_NEAR (organ.params.volume->getValue(), 0.2f, 0.01f);
    EXPECT_NEAR (w.volumeKnob.getValue(), 0.2, 0.01);
}

/** What a format adapter hears of the processor: values, gestures and a changed saved state. */
struct HostReports final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++values; }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
    // Counts only changes of the saved state that are not parameter changes; other details, such
    // as a new latency, are left out.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override { states += details.nonParameterStateChanged ? 1 : 0; }
    int values = 0, gestures = 0, states = 0;
};

TEST_F (PluginWindowPresetsTest, AUtf16PresetIsToldForItsEncoding)
{
    controlstest::DesktopRecorder desktop;
    writePresets();
    // Another program's preset in UTF-16, little-endian with a byte-order mark: "<?xml ...?><C/>".
    const auto wide = data.presetRoot().getChildFile ("User/Wide.qmp");
    // The length is given because the text is full of zero bytes, at the first of which a plain C
    // string would end. It is 2 bytes of byte-order mark and 12 characters of 2 bytes each, 26 in
    // all.
    const std::string bytes ("\xff\xfe<\0?\0x\0m\0l\0 \0?\0>\0<\0C\0/\0>\0", 26);
    ASSERT_TRUE (wide.replaceWithData (bytes.data(), bytes.size()));
    ASSERT_TRUE (organ.loadPresetFile (bright.getFullPathName()));
    open();
    auto& w = window();
    openBrowserFromTheBox();
    w.presetBrowser.setSelectedBank ("User");
    // The scan lists the file although it cannot be read; the encoding matters only when it is
    // loaded.
    ASSERT_GE (rowOf (wide), 0);

    w.presetBrowser.getPresetList().getModel()->listBoxItemClicked (rowOf (wide), controlstest::mouseAt (w.presetBrowser, { 60.0f, 10.0f }));
    ASSERT_TRUE (messagepump::until ([&desktop] { return ! desktop.boxes.empty(); }));
    EXPECT_EQ (desktop.boxes[0].box.text, "Wide was not loaded, and the sound stays as it was. The preset is written in UTF-16, which cannot be read: presets are read in UTF-8 or ISO-8859-1.");
    EXPECT_EQ (organ.currentPreset, bright.getFullPathName());
    desktop.answer (1);
}

TEST_F (PluginWindowPresetsTest, APresetThatCannotBeLoadedChangesNothingShownOrSavedAndTheUserIsToldWhy)
{
    controlstest::DesktopRecorder desktop;
    writePresets();
    // Between Bright and Dark: a preset with a name that another program wrote in Latin-1 without
    // saying so.
    const auto broken = data.presetRoot().getChildFile ("User/Broken.qmp");
    // The byte E9 is an accented e in Latin-1. With no encoding named, the text counts as UTF-8,
    // where E9 must be followed by continuation bytes, and the quote after it is not one.
    const std::string bytes = "<?xml version=\"1.0\"?>\n<Cantiflora_SETTINGS Volume=\"0.9\" Name=\"Cass\xe9\"/>\n";
    ASSERT_TRUE (broken.replaceWithData (bytes.data(), bytes.size()));
    ASSERT_TRUE (organ.loadPresetFile (bright.getFullPathName()));
    open();
    auto& w = window();
    openBrowserFromTheBox();
    w.presetBrowser.setSelectedBank ("User");
    // Makes sure that the broken preset comes right after Bright, so that one Next from Bright
    // lands on it.
    ASSERT_EQ (rowOf (broken), rowOf (bright) + 1);
    HostReports reports;
    // Added after the good preset is loaded and the window is open, so that the counts hold only
    // what the refused loads cause.
    organ.addListener (&reports);

    const struct
    {
        const char* what;
        std::function<void()> act;
    } ways[] = {
        { "a click on its row", [&] { w.presetBrowser.getPresetList().getModel()->listBoxItemClicked (rowOf (broken), controlstest::mouseAt (w.presetBrowser, { 60.0f, 10.0f })); } },
        { "Next Preset", [&w] { w.nextButton.triggerClick(); } },
    };
    // The second way starts from the same place as the first, since a refused load leaves Bright
    // as the current preset.
    for (const auto& way : ways)
    {
        way.act();
        ASSERT_TRUE (messagepump::until ([&desktop] { return ! desktop.boxes.empty(); })) << way.what;
        EXPECT_EQ (organ.currentPreset, bright.getFullPathName()) << way.what;
        EXPECT_NEAR (organ.params.volume->getValue(), 0.2f, 0.01f) << way.what;
        EXPECT_NEAR (w.volumeKnob.getValue(), 0.2, 0.01) << way.what;
        EXPECT_EQ (w.presetBox.getLabelText(), "Bright") << way.what;
        EXPECT_EQ (w.presetBrowser.getCurrentPresetPath(), bright.getFullPathName()) << way.what;
        EXPECT_EQ (w.presetBrowser.getPresetList().getSelectedRow(), rowOf (bright)) << way.what;
        ASSERT_EQ (desktop.boxes.size(), 1u) << way.what;
        EXPECT_EQ (desktop.boxes[0].box.title, "Load Preset");
        EXPECT_EQ (desktop.boxes[0].box.text, "Broken was not loaded, and the sound stays as it was. The preset is not UTF-8 text. A preset written in Latin-1 must say so in its first line: <?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
        EXPECT_EQ (desktop.boxes[0].box.associatedComponent, &w);
        // Answering takes the box off the recorder's list, so the next round waits for a box of
        // its own.
        desktop.answer (1);
    }
    messagepump::drain();
    EXPECT_EQ (reports.values + reports.gestures + reports.states, 0) << "the host hears of nothing";
    EXPECT_EQ (w.presetBox.getLabelText(), "Bright") << "nor does the browser's timer bring the name back";

    // Next again goes on past the preset that was refused.
    w.nextButton.triggerClick();
    // The current preset is still Bright, yet this step reaches Dark: the browser steps on from
    // the refused preset, or Next would run into Broken each time.
    ASSERT_TRUE (messagepump::until ([this] { return organ.currentPreset == dark.getFullPathName(); }));
    EXPECT_NEAR (organ.params.volume->getValue(), 0.7f, 0.01f);
    EXPECT_EQ (w.presetBox.getLabelText(), "Dark");
    EXPECT_TRUE (desktop.boxes.empty());
    // The listener is a local object and must be detached before it goes out of scope.
    organ.removeListener (&reports);
}

TEST_F (PluginWindowPresetsTest, ABoxChangeNamingAPresetThatCannotBeLoadedLeavesTheBoxOnTheProcessorsPreset)
{
    controlstest::DesktopRecorder desktop;
    writePresets();
    ASSERT_TRUE (organ.loadPresetFile (bright.getFullPathName()));
    open();
    auto& w = window();
    // Overwritten after it was saved as a good preset. The text is well-formed XML, so it is
    // refused for its root element, which is not Cantiflora_SETTINGS.
    ASSERT_TRUE (dark.replaceWithText ("<?xml version=\"1.0\"?><Organ_SETTINGS Volume=\"0.9\"/>"));
    // The box unbound, as a plain folder menu: its change message loads the item it names.
    torvel::ComboboxSubmenu& box = w.presetBox;
    // These three hooks tie the box to the browser. With them cleared, the box keeps the text it
    // is given below.
    box.textProvider = nullptr;
    box.onNavigate = nullptr;
    box.onRefresh = nullptr;
    box.setText (dark.getFullPathName(), false, true);
    ASSERT_EQ (box.getText(), dark.getFullPathName());

    box.sendSynchronousChangeMessage();

    EXPECT_EQ (organ.currentPreset, bright.getFullPathName());
    EXPECT_NEAR (organ.params.volume->getValue(), 0.2f, 0.01f);
    // The box had been set to Dark, so the refused load has to put the name back to the preset
    // that the processor still holds.
    EXPECT_EQ (box.getLabelText(), "Bright");
    ASSERT_EQ (desktop.boxes.size(), 1u);
    EXPECT_EQ (desktop.boxes[0].box.text, "Dark was not loaded, and the sound stays as it was. The file is not a Cantiflora preset.");
}
} // namespace
