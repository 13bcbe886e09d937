// The options menu of the plug-in window, built in the test process: its items in a plug-in, the
// ticks it reads from the processor and the settings files, what each item writes to those files,
// the oversampling edit the host receives, the window sizes and the web page it opens.
#include "WindowMenuSupport.h"
#include "WindowTestSupport.h"

#include "controls/DesktopRecorder.h"
#include "window/OpenGLAvailability.h"

namespace
{
using windowtest::findItem;
using windowtest::GestureRecorder;
using windowtest::itemTexts;
using windowtest::PluginWindowTest;
using windowtest::tickedTexts;

// Works on the processor, editor and data folder of PluginWindowTest. The helpers find an item by
// its path of texts, one text per menu level, and run its action directly, so no menu has to be on
// the display.
class WindowOptionsTest : public PluginWindowTest
{
protected:
    /** Rebuilds the menu and runs the action of the item at path, as a pick would. */
    void pick (std::initializer_list<const char*> path)
    {
        // The ticks are fixed when the menu is built, so it is built again before each pick to
        // match the options as they stand now.
        window().initMorePopupMenu();
        const auto* item = findItem (window().moreMenu, path);
        // A failed ASSERT leaves only this helper: the test is marked as failed but goes on after
        // its call to pick(). The message names the first text of the path alone.
        ASSERT_NE (item, nullptr) << *path.begin();
        ASSERT_TRUE (item->action != nullptr);
        item->action();
        // Handles what the action posted to the message queue, so that the test reads the settled
        // result.
        messagepump::drain();
    }

    // Also false when no item is at path, so a "not ticked" result means something only for a path
    // that is known to exist, such as one that pick() has just accepted.
    bool isTicked (std::initializer_list<const char*> path)
    {
        window().initMorePopupMenu();
        const auto* item = findItem (window().moreMenu, path);
        return item != nullptr && item->isTicked;
    }

    /** An attribute of a settings file as written; "-" when the file or the key is missing. */
    juce::String stored (const juce::String& fileName, const juce::String& key) const
    {
        // Parsed from the disk at each call, so this shows what was really written and not what
        // the processor holds in memory. A missing or malformed file parses to null and gives "-",
        // which differs from the stored value "-1" of the MIDI channel.
        const auto element = juce::XmlDocument::parse (data.settingsFolder().getChildFile (fileName));
        return element != nullptr && element->hasAttribute (key) ? element->getStringAttribute (key) : juce::String ("-");
    }
};

TEST_F (WindowOptionsTest, APlugInMenuStartsWithOversamplingAndEndsWithTheLinkAndAbout)
{
    open();
    const auto& menu = window().moreMenu;
    const juce::StringArray expected { "Oversampling", "--", "VOX III Original", "Keyboard Range Original", "Reverb Right Only", "Case Sound", "--", "Settings Clipboard", "--", "Show Notifications", "Left-Handed Mouse", "--", "GUI Acceleration (OpenGL)", "Skin", "Window Size", "--", "Visit the Website", "About..." };
    EXPECT_EQ (itemTexts (menu), expected);
    EXPECT_EQ (itemTexts (*findItem (menu, { "Oversampling" })->subMenu), juce::StringArray ({ "Off", "--", "2x", "4x", "8x", "16x" }));
    EXPECT_EQ (itemTexts (*findItem (menu, { "Skin" })->subMenu), juce::StringArray ({ "Brightness", "Contrast", "--", "Reset" }));
    const juce::StringArray steps { "-30%", "-25%", "-20%", "-15%", "-10%", "-5%", "0%", "+5%", "+10%", "+15%", "+20%", "+25%", "+30%" };
    EXPECT_EQ (itemTexts (*findItem (menu, { "Skin", "Brightness" })->subMenu), steps);
    EXPECT_EQ (itemTexts (*findItem (menu, { "Skin", "Contrast" })->subMenu), steps);
    // The channel item belongs to the standalone menu; a null result is how findItem reports that
    // no such item is there.
    EXPECT_EQ (findItem (menu, { "MIDI Input Channel" }), nullptr);

    // The second argument makes the iterator enter the submenus too, so the items inside Skin or
    // Window Size are checked like those of the top level.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        EXPECT_TRUE (it.getItem().isEnabled) << it.getItem().text;
}

/** Makes the process look like a standalone application while it lives. */
class ScopedStandalone
{
public:
    ScopedStandalone()
    {
        // JUCE takes a process for a standalone application when this pointer is not null. The
        // function itself returns null, because no application object is wanted.
        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    }
    ~ScopedStandalone() { juce::JUCEApplicationBase::createInstance = previous; }

private:
    // The initialiser runs before the constructor's body, so it keeps the pointer as it was before
    // the body replaces it. The destructor puts it back, and the later tests of the process see a
    // plug-in again.
    juce::JUCEApplicationBase::CreateInstanceFunction previous = juce::JUCEApplicationBase::createInstance;
};

TEST_F (WindowOptionsTest, AStandaloneApplicationShowsTheDeviceSettingsAndTheMidiChannelFirst)
{
    // Has to exist before open(), which builds the menu that is read below.
    ScopedStandalone standalone;
    open();
    const auto texts = itemTexts (window().moreMenu);
    ASSERT_GE (texts.size(), 4);
    // Cuts the joined texts just before "|Oversampling", which leaves the items that come ahead of
    // the plug-in's own menu, whatever follows them.
    EXPECT_EQ (texts.joinIntoString ("|").upToFirstOccurrenceOf ("|Oversampling", false, false), "Audio/MIDI Settings...|MIDI Input Channel|--");

    // Refers into the menu that open() built, so it is read before the first pick() rebuilds that
    // menu; after the pick the submenu is looked up afresh.
    const auto& channels = *findItem (window().moreMenu, { "MIDI Input Channel" })->subMenu;
    EXPECT_EQ (itemTexts (channels), juce::StringArray ({ "All", "--", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16" }));
    EXPECT_EQ (tickedTexts (channels), juce::StringArray ("All"));

    pick ({ "MIDI Input Channel", "12" });
    EXPECT_EQ (organ.midiChannel, 12);
    EXPECT_EQ (stored ("Cantiflora.qms", "MIDIchannel"), "12");
    window().initMorePopupMenu();
    EXPECT_EQ (tickedTexts (*findItem (window().moreMenu, { "MIDI Input Channel" })->subMenu), juce::StringArray ("12"));
    pick ({ "MIDI Input Channel", "All" });
    // "All" is stored as -1, while a single channel is stored as its own number, as 12 was above.
    EXPECT_EQ (stored ("Cantiflora.qms", "MIDIchannel"), "-1");

    // Without a standalone window to open them from, the device settings open nothing.
    pick ({ "Audio/MIDI Settings..." });
}

TEST_F (WindowOptionsTest, TheTicksFollowTheStoredOptions)
{
    data.settingsFolder().createDirectory();
    // Each on/off value in the two files is the opposite of what a fresh start has, so a tick
    // taken from a default instead of the file would show up. There is no WindowSize, which leaves
    // the window at its normal size.
    data.settingsFolder().getChildFile ("Cantiflora.qms").replaceWithText ("<Cantiflora_GLOBAL_SETTINGS VOXIIIoriginal=\"0\" ReverbOriginal=\"1\" CaseSound=\"0\" "
                                                                           "KeyRangeOriginal=\"1\" Brightness=\"0.15\" Contrast=\"-0.3\"/>");
    data.settingsFolder().getChildFile ("Quillmoore.qms").replaceWithText ("<QUILLMOORE_GLOBAL_SETTINGS QM-pn1=\"0\" QM-LHMouse=\"1\" QM-AccelerateGUI=\"1\"/>");
    // The files must be in place before the processor is made, since it reads them as it starts.
    // The fixture's processor is therefore replaced, and the new one is reached through organ2 and
    // no longer through organ.
    processor.reset (createPluginFilter());
    auto& organ2 = dynamic_cast<CantifloraProcessor&> (*processor);
    editor.reset (dynamic_cast<CantifloraEditor*> (organ2.createEditor()));

    window().initMorePopupMenu();
    const auto& menu = window().moreMenu;
    EXPECT_EQ (tickedTexts (menu), juce::StringArray ({ "Keyboard Range Original", "Reverb Right Only", "Left-Handed Mouse", "GUI Acceleration (OpenGL)" }));
    EXPECT_EQ (tickedTexts (*findItem (menu, { "Oversampling" })->subMenu), juce::StringArray ({ "Off" }));
    // The stored fraction is matched to a step in percent: 0.15 is +15%, and -0.3 is -30%, the
    // lowest step of the list.
    EXPECT_EQ (tickedTexts (*findItem (menu, { "Skin", "Brightness" })->subMenu), juce::StringArray ({ "+15%" }));
    EXPECT_EQ (tickedTexts (*findItem (menu, { "Skin", "Contrast" })->subMenu), juce::StringArray ({ "-30%" }));
    EXPECT_EQ (tickedTexts (*findItem (menu, { "Window Size" })->subMenu), juce::StringArray ({ "Normal (100%)" }));
}

TEST_F (WindowOptionsTest, ASkinValueBetweenTheStepsTicksNoItem)
{
    // 0.12 lies between the steps +10% and +15%, and -0.5 lies below the lowest step, -30%.
    // Neither is rounded to a neighbour. Both are set before open(), so the first menu is already
    // built from them.
    organ.brightness = 0.12f;
    organ.contrast = -0.5f;
    open();
    EXPECT_TRUE (tickedTexts (*findItem (window().moreMenu, { "Skin", "Brightness" })->subMenu).isEmpty());
    EXPECT_TRUE (tickedTexts (*findItem (window().moreMenu, { "Skin", "Contrast" })->subMenu).isEmpty());
}

/** One item: where it is, the settings file and key it writes, the value written there, and
    whether the item's own tick turns over with it. */
struct WrittenOption
{
    // An initializer_list does not own its texts. The array behind it lives as long as the table
    // whose braces made it, so an entry must not outlive that table.
    std::initializer_list<const char*> path;
    const char* file;
    const char* key;
    double written;
    // False for the items that choose a value, and for Reset: picking one of those sets a value
    // and does not flip a tick.
    bool togglesTick;
};

TEST_F (WindowOptionsTest, EachItemWritesItsOptionAtOnce)
{
    // The rows run in order on one window, and each starts from what the rows before it left.
    // Reset comes after "+10%" so that there is a brightness to take back to 0, and "Normal
    // (100%)" is the last size, which the restart below relies on.
    const WrittenOption cases[] = {
        { { "VOX III Original" }, "Cantiflora.qms", "VOXIIIoriginal", 0.0, true },
        { { "Keyboard Range Original" }, "Cantiflora.qms", "KeyRangeOriginal", 1.0, true },
        { { "Reverb Right Only" }, "Cantiflora.qms", "ReverbOriginal", 1.0, true },
        { { "Case Sound" }, "Cantiflora.qms", "CaseSound", 0.0, true },
        { { "Show Notifications" }, "Quillmoore.qms", "QM-pn1", 0.0, true },
        { { "Left-Handed Mouse" }, "Quillmoore.qms", "QM-LHMouse", 1.0, true },
        { { "GUI Acceleration (OpenGL)" }, "Quillmoore.qms", "QM-AccelerateGUI", 1.0, true },
        { { "Window Size", "Small (75%)" }, "Cantiflora.qms", "WindowSize", 0.75, false },
        { { "Window Size", "Large (125%)" }, "Cantiflora.qms", "WindowSize", 1.25, false },
        { { "Window Size", "Normal (100%)" }, "Cantiflora.qms", "WindowSize", 1.0, false },
        { { "Skin", "Brightness", "+10%" }, "Cantiflora.qms", "Brightness", 0.1, false },
        { { "Skin", "Contrast", "-25%" }, "Cantiflora.qms", "Contrast", -0.25, false },
        { { "Skin", "Reset" }, "Cantiflora.qms", "Brightness", 0.0, false },
    };

    open();
    for (const auto& c : cases)
    {
        // Read before the pick, because the pick is what turns it over.
        const bool tickedBefore = isTicked (c.path);
        pick (c.path);
        const auto text = stored (c.file, c.key);
        // This check must come before the number is read: "-" would parse as 0.0 and pass for a
        // written value in the rows that expect 0.
        ASSERT_NE (text, "-") << c.key;
        EXPECT_NEAR (text.getDoubleValue(), c.written, 1.0e-6) << c.key;
        if (c.togglesTick)
        {
            EXPECT_NE (isTicked (c.path), tickedBefore) << c.key;
        }
    }
    // The Skin items can leave a skin update waiting; it is given time to finish before the editor
    // is destroyed.
    messagepump::until ([this] { return ! window().isSkinUpdatePending(); });

    // What the processor reads back at its next start.
    editor.reset();
    // The editor has gone first, as an editor must not outlive its processor. The new processor
    // knows the picks only from the settings files.
    processor.reset (createPluginFilter());
    auto& restarted = dynamic_cast<CantifloraProcessor&> (*processor);
    EXPECT_FALSE (restarted.voxIIIOriginal);
    EXPECT_TRUE (restarted.keyRangeOriginal);
    EXPECT_TRUE (restarted.reverbOriginal.load());
    EXPECT_FALSE (restarted.caseSound);
    EXPECT_TRUE (restarted.leftHandedMouse);
    EXPECT_TRUE (restarted.accelerateGui);
    EXPECT_DOUBLE_EQ (restarted.windowScale, 1.0);
}

TEST_F (WindowOptionsTest, AccelerationSwitchedOnWhereOpenGLIsDrawnInSoftwareIsKeptButAttachesNoContext)
{
    // The test display's OpenGL is Mesa's, drawn by llvmpipe.
    ASSERT_EQ (OpenGLAvailability::displayRenderer(), OpenGLAvailability::Renderer::software);
    open();
    pick ({ "GUI Acceleration (OpenGL)" });
    EXPECT_EQ (stored ("Quillmoore.qms", "QM-AccelerateGUI"), "1");
    EXPECT_TRUE (isTicked ({ "GUI Acceleration (OpenGL)" }));
    EXPECT_TRUE (organ.accelerateGui);
    EXPECT_FALSE (window().isOpenGLAttached());

    // Switching off has to work although no context was ever attached, and it stores "0" instead
    // of removing the key.
    pick ({ "GUI Acceleration (OpenGL)" });
    EXPECT_EQ (stored ("Quillmoore.qms", "QM-AccelerateGUI"), "0");
    EXPECT_FALSE (isTicked ({ "GUI Acceleration (OpenGL)" }));
    EXPECT_FALSE (window().isOpenGLAttached());
}

TEST_F (WindowOptionsTest, TheSoundTogglesReachTheAudioThreadThroughItsRequests)
{
    open();
    // Cleared first, so that a request left over from the start cannot pass for the one that the
    // pick makes.
    organ.recomputeRequested.store (false);
    pick ({ "VOX III Original" });
    EXPECT_TRUE (organ.recomputeRequested.load());

    organ.allNotesOffRequested.store (false);
    pick ({ "Keyboard Range Original" });
    EXPECT_TRUE (organ.allNotesOffRequested.load());
}

TEST_F (WindowOptionsTest, LeftHandedMouseReachesEveryKnobAndSwitch)
{
    open();
    pick ({ "Left-Handed Mouse" });
    for (auto* knob : window().knobs)
        EXPECT_TRUE (knob->leftHandedMouse);
    for (auto* button : window().buttons)
        EXPECT_TRUE (button->leftHandedMouse);
    pick ({ "Left-Handed Mouse" });
    EXPECT_FALSE (window().volumeKnob.leftHandedMouse);
}

TEST_F (WindowOptionsTest, AnOversamplingItemSendsItsValueInOneGestureEvenWhenTicked)
{
    open();
    GestureRecorder recorder (*organ.params.oversampling);
    // The values are the places in the list of five choices divided by 4: "Off" is 0, "2x" is 1/4
    // = 0.25, "8x" is 3/4 = 0.75 and "16x" is 4/4 = 1.
    const std::pair<const char*, float> cases[] = { { "8x", 0.75f }, { "2x", 0.25f }, { "16x", 1.0f }, { "Off", 0.0f } };
    for (const auto& [text, value] : cases)
    {
        recorder.events.clear();
        pick ({ "Oversampling", text });
        // One begin, one value and one end, in that order. The record is cleared before each pick,
        // so a second gesture or a stray value would lengthen the text.
        EXPECT_EQ (recorder.events, "bve") << text;
        EXPECT_FLOAT_EQ (organ.params.oversampling->getValue(), value) << text;
    }

    // "Off" is ticked (the processor was never prepared with another factor); picked again, the
    // host still gets a whole edit.
    ASSERT_TRUE (isTicked ({ "Oversampling", "Off" }));
    // The last row above left the parameter at "Off", so this pick sends the value it already has.
    recorder.events.clear();
    pick ({ "Oversampling", "Off" });
    EXPECT_EQ (recorder.events, "bve");
}

TEST_F (WindowOptionsTest, TheTickOfOversamplingFollowsThePreparedFactor)
{
    open();
    pick ({ "Oversampling", "4x" });
    // The parameter already asks for 4x, but the tick shows the factor in use, and that changes
    // only in prepareToPlay().
    EXPECT_TRUE (isTicked ({ "Oversampling", "Off" }));
    organ.prepareToPlay (48000.0, 256);
    // A menu that is already built keeps its old ticks; the new factor appears after the rebuild
    // on the next line.
    EXPECT_EQ (tickedTexts (*findItem (window().moreMenu, { "Oversampling" })->subMenu), juce::StringArray ({ "Off" }));
    window().initMorePopupMenu();
    EXPECT_EQ (tickedTexts (*findItem (window().moreMenu, { "Oversampling" })->subMenu), juce::StringArray ({ "4x" }));
}

TEST_F (WindowOptionsTest, AWindowSizeTicksTheItemOfItsRange)
{
    // The rows close in on the borders of the ranges: small ends between 0.98 and 0.99, and normal
    // ends between 1.01 and 1.05. Scales that no item offers, such as 0.5 and 2.0, tick the item
    // at their end.
    const std::pair<double, const char*> cases[] = {
        { 0.5, "Small (75%)" },
        { 0.75, "Small (75%)" },
        { 0.98, "Small (75%)" },
        { 0.99, "Normal (100%)" },
        { 1.0, "Normal (100%)" },
        { 1.01, "Normal (100%)" },
        { 1.05, "Large (125%)" },
        { 2.0, "Large (125%)" },
    };
    open();
    for (const auto& [scale, text] : cases)
    {
        organ.windowScale = scale;
        window().initMorePopupMenu();
        EXPECT_EQ (tickedTexts (*findItem (window().moreMenu, { "Window Size" })->subMenu), juce::StringArray (text)) << scale;
    }
}

TEST_F (WindowOptionsTest, AWindowSizeItemResizesTheEditor)
{
    open();
    // The sizes are 900 by 626 times the scale, with the fraction dropped: 626 * 0.75 = 469.5
    // gives 469, and 626 * 1.25 = 782.5 gives 782.
    const std::tuple<const char*, int, int> cases[] = { { "Small (75%)", 675, 469 }, { "Large (125%)", 1125, 782 }, { "Normal (100%)", 900, 626 } };
    for (const auto& [text, width, height] : cases)
    {
        pick ({ "Window Size", text });
        EXPECT_EQ (editor->getWidth(), width) << text;
        EXPECT_EQ (editor->getHeight(), height) << text;
        // The window inside the editor keeps its own 900 pixels and is scaled by its transform,
        // 675 / 900 = 0.75 for the small size. Layout code in the window can thus work in unscaled
        // coordinates.
        EXPECT_EQ (window().getWidth(), 900) << text;
        EXPECT_NEAR (window().getTransform().mat00, static_cast<float> (width) / 900.0f, 1.0e-3f) << text;
    }
}

TEST_F (WindowOptionsTest, TheStateClipboardCopiesAndPastesTheWholeState)
{
    open();
    organ.params.volume->setValueNotifyingHost (0.31f);
    pick ({ "Settings Clipboard", "Copy Settings" });
    EXPECT_TRUE (juce::SystemClipboard::getTextFromClipboard().contains ("Cantiflora_SETTINGS"));

    // Moved away from the copied value, so that only a paste that works can bring 0.31 back.
    organ.params.volume->setValueNotifyingHost (0.9f);
    pick ({ "Settings Clipboard", "Paste Settings" });
    EXPECT_NEAR (organ.params.volume->getValue(), 0.31f, 1.0e-4f);

    // Text that is no state must leave the values alone: the volume stays at the 0.31 of the paste
    // before.
    juce::SystemClipboard::copyTextToClipboard ("not a state");
    pick ({ "Settings Clipboard", "Paste Settings" });
    EXPECT_NEAR (organ.params.volume->getValue(), 0.31f, 1.0e-4f);
}

TEST_F (WindowOptionsTest, TheWebLinkOpensAPageThroughTheDesktopAndNothingElse)
{
    controlstest::DesktopRecorder desktop;
    open();
    pick ({ "Visit the Website" });
    ASSERT_EQ (desktop.openedWebPages.size(), 1);
    EXPECT_TRUE (desktop.openedWebPages[0].startsWith ("https://www.example.com/")) << desktop.openedWebPages[0];
    EXPECT_TRUE (desktop.boxes.empty());
}

TEST_F (WindowOptionsTest, AnActionOfAMenuWhoseWindowHasGoneDoesNothing)
{
    open();
    window().initMorePopupMenu();
    // A copy, so that the items and their actions are still there once the window that built them
    // has been destroyed.
    const auto menu = window().moreMenu;
    editor.reset();
    const auto* item = findItem (menu, { "Case Sound" });
    ASSERT_NE (item, nullptr);
    // Run directly, since pick() would need the window. The option keeps its value and no key is
    // written, which the "-" below shows.
    item->action();
    EXPECT_TRUE (organ.caseSound);
    EXPECT_EQ (stored ("Cantiflora.qms", "CaseSound"), "-");
}
} // namespace
