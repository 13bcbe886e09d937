// MIDI learn and parameter locks through the plug-in window: a knob's menu commands reach the
// processor, a controller played through the processor binds and then moves the knob, the map
// file holds the binding across a restart, locked controls keep their values over a preset, and
// the controls follow the locks of a state the host restores while the window is open.
#include "WindowTestSupport.h"

#include "controls/ControlCommand.h"
#include "controls/MenuDescription.h"

#include <set>

namespace
{
using windowtest::PluginWindowTest;

// Pumping time used where there is no condition to poll for: either the controls need a moment to
// follow the processor, or the test must show that nothing changes in the meantime.
constexpr int refreshWaitMs = 200;

class WindowLearnTest : public PluginWindowTest
{
protected:
    /** Plays one controller message through the processor's audio callback. */
    void playController (int controller, int value)
    {
        // Only the first message prepares the processor, so later ones continue with the same
        // running state. The flag is not cleared when a test replaces the processor.
        if (! prepared)
            organ.prepareToPlay (48000.0, blockSize);
        prepared = true;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 0);
        organ.processBlock (buffer, midi);
    }

    /** The map file's attributes as name=value pairs; empty when there is no file. */
    juce::String mapFileText() const
    {
        // The parse also gives null for a file that is not well-formed XML, and a map without
        // bindings gives the same empty text. A test that needs the file to be absent has to check
        // existsAsFile instead.
        const auto element = juce::XmlDocument::parse (data.settingsFolder().getChildFile ("Cantiflora.qma"));
        juce::StringArray pairs;
        if (element != nullptr)
            for (int i = 0; i < element->getNumAttributes(); ++i)
                pairs.add (element->getAttributeName (i) + "=" + element->getAttributeValue (i));
        return pairs.joinIntoString (" ");
    }

    // Gives the number that learnTarget and the midiLearn lookups use for a parameter. A parameter
    // that is not in the list gives -1, the same value learnTarget has when nothing is learning.
    int indexOf (juce::AudioProcessorParameter* parameter) const { return organ.getParameters().indexOf (parameter); }

    static constexpr int blockSize = 256;
    bool prepared = false;
};

// Compares whole menu descriptions, so a changed item number, label, order or separator fails as
// well as a missing entry.
TEST_F (WindowLearnTest, ThePanelsControlsOfferMidiLearnWhileTheTuningKnobsAndBypassDoNot)
{
    open();
    auto& w = window();
    // The count is asserted first because the loop below would pass without checking anything if
    // the list were empty. Adding a knob to the panel means updating this number.
    ASSERT_EQ (w.knobs.size(), 19);
    for (auto* knob : w.knobs)
    {
        knob->rebuildMenu();
        EXPECT_EQ (controlstest::describeMenu (knob->controlMenu), "8:Edit Value -- MIDI Learn>{5:Learn...} -- Parameter Lock>{1:Lock[icon] -- 3:Lock All 4:Unlock All}") << knob->getName();
    }
    // The bypass first, then the rockers, the speakers and the pedals' switches.
    ASSERT_EQ (w.buttons.size(), 17);
    ASSERT_EQ (w.buttons.getFirst(), &w.bypassSwitch);
    for (auto* button : w.buttons)
    {
        button->updateControlMenu();
        // A switch lists its lock entries before MIDI Learn and ends in a separator, unlike the
        // knobs above; the bypass must describe as an empty menu.
        const auto expected = button == &w.bypassSwitch ? juce::String() : "Parameter Lock>{1:Lock[icon] -- 3:Lock All 4:Unlock All} -- MIDI Learn>{5:Learn...} --";
        EXPECT_EQ (controlstest::describeMenu (button->controlMenu), expected) << button->getTitle();
    }
    for (auto* knob : w.tuning.knobs)
    {
        knob->rebuildMenu();
        EXPECT_EQ (controlstest::describeMenu (knob->controlMenu), "8:Edit Value") << knob->getName();
    }
}

// Follows one binding from the menu command to the audio callback, the window, the map file and
// finally a new processor. No saved state is handed to the new processor, so the binding can only
// come from the file.
TEST_F (WindowLearnTest, ALearnedControllerMovesTheKnobAndSurvivesARestart)
{
    open();
    auto& knob = window().volumeKnob;
    knob.popupMenuCallback (torvel::ControlMenuId::learn);
    // The command is given directly, without opening a menu. Draining the message queue lets it
    // take effect before learnTarget is read.
    messagepump::drain();
    ASSERT_EQ (organ.midiLearn.learnTarget.load(), indexOf (organ.params.volume));

    playController (7, 64);
    // The binding is made inside processBlock, and the knob shows it only once messages have run,
    // so the test polls for up to five seconds instead of checking at once.
    ASSERT_TRUE (messagepump::until ([&knob] { return knob.commands.learnState == torvel::LearnState::learned; }, 5000));
    EXPECT_EQ (knob.commands.learnedCC, 7);
    // Equality, not a search: the text matches only if Volume is the sole binding in the file.
    ASSERT_TRUE (messagepump::until ([this] { return mapFileText() == "Volume=7"; }, 5000)) << mapFileText();

    // 127 is the top of the controller range, so the bound knob must arrive at exactly 1.0.
    playController (7, 127);
    pumpFor (refreshWaitMs);
    EXPECT_DOUBLE_EQ (knob.getValue(), 1.0);

    // The editor has to be deleted before the processor it belongs to. The knob reference above
    // points into the deleted window from here on, so the checks below go through the new editor.
    editor.reset();
    processor.reset (createPluginFilter());
    auto& restarted = dynamic_cast<CantifloraProcessor&> (*processor);
    EXPECT_EQ (restarted.midiLearn.getControllerForParameter (restarted.getParameters().indexOf (restarted.params.volume)), 7);
    editor.reset (dynamic_cast<CantifloraEditor*> (restarted.createEditor()));
    // Nothing is pumped after the editor is created, so the knob must already show its binding as
    // soon as the window is built.
    EXPECT_EQ (editor->getPluginWindow().volumeKnob.commands.learnState, torvel::LearnState::learned);
    EXPECT_EQ (editor->getPluginWindow().volumeKnob.commands.learnedCC, 7);
}

// Both knobs ask to learn before any controller arrives. A map of exactly "Attack=7" shows that
// the second request replaced the first and that Volume received nothing.
TEST_F (WindowLearnTest, TheLaterOfTwoLearningKnobsTakesTheControllerAndRemovingFreesIt)
{
    open();
    auto& w = window();
    w.volumeKnob.popupMenuCallback (torvel::ControlMenuId::learn);
    w.attackKnob.popupMenuCallback (torvel::ControlMenuId::learn);
    messagepump::drain();
    playController (7, 10);
    ASSERT_TRUE (messagepump::until ([this] { return mapFileText() == "Attack=7"; }, 5000)) << mapFileText();

    pumpFor (refreshWaitMs);
    w.attackKnob.popupMenuCallback (torvel::ControlMenuId::removeCC);
    messagepump::drain();
    EXPECT_EQ (mapFileText(), "");
    // -1 means that no parameter is bound to the controller.
    EXPECT_EQ (organ.midiLearn.getParameterForController (7), -1);
    EXPECT_EQ (w.attackKnob.commands.learnedCC, -1);
    // Read before the controller is played again. While still bound, 127 would send the parameter
    // to the top of its range, so an unchanged value shows that the controller is free.
    const auto attack = organ.params.attack->getValue();
    playController (7, 127);
    EXPECT_EQ (organ.params.attack->getValue(), attack);
}

TEST_F (WindowLearnTest, StopLearningLeavesNoBinding)
{
    open();
    window().biasKnob.popupMenuCallback (torvel::ControlMenuId::learn);
    messagepump::drain();
    window().biasKnob.popupMenuCallback (torvel::ControlMenuId::stopLearning);
    messagepump::drain();
    EXPECT_EQ (organ.midiLearn.learnTarget.load(), -1);
    // A controller played after learning has stopped must pass without binding, and no map file
    // may be written for it.
    playController (20, 100);
    pumpFor (refreshWaitMs);
    EXPECT_EQ (organ.midiLearn.getParameterForController (20), -1);
    EXPECT_FALSE (data.settingsFolder().getChildFile ("Cantiflora.qma").existsAsFile());
}

// The preset holds 0.25, 0 and 0.25 while the live values are 0.75, 1 and 0.75. Volume and
// Speakers are locked and must stay at 0.75 and 1; the unlocked vibrato amount must fall to 0.25,
// which proves that the preset was really applied.
TEST_F (WindowLearnTest, LockedControlsKeepTheirValuesOverAPresetLoad)
{
    auto& p = organ.params;
    p.volume->setValueNotifyingHost (0.25f);
    p.speakers->setValueNotifyingHost (0.0f);
    p.vibratoAmount->setValueNotifyingHost (0.25f);
    const auto preset = data.root().getChildFile ("Quiet.qmp");
    ASSERT_TRUE (organ.savePresetFile (preset.getFullPathName()).wasOk());
    p.volume->setValueNotifyingHost (0.75f);
    p.speakers->setValueNotifyingHost (1.0f);
    p.vibratoAmount->setValueNotifyingHost (0.75f);

    open();
    auto& w = window();
    w.volumeKnob.popupMenuCallback (torvel::ControlMenuId::lock);
    w.speakersSwitch.popupMenuCallback (torvel::ControlMenuId::lock);
    messagepump::drain();
    // The list holds parameter names joined by "|", here in the order in which the locks were
    // given.
    EXPECT_EQ (organ.lockedParametersText, "Volume|Speakers");

    ASSERT_TRUE (organ.loadPresetFile (preset.getFullPathName()));
    pumpFor (refreshWaitMs);
    EXPECT_FLOAT_EQ (p.volume->getValue(), 0.75f);
    EXPECT_DOUBLE_EQ (w.volumeKnob.getValue(), static_cast<double> (0.75f));
    EXPECT_TRUE (w.speakersSwitch.getToggleState());
    EXPECT_NEAR (w.vibratoAmountKnob.getValue(), 0.25, 0.01);
}

// Ties hasLock in the processor to lockEnabled in the window. If they disagreed, a parameter could
// hold back a preset value with no lock on screen, or show a lock that a preset ignores.
TEST_F (WindowLearnTest, APresetKeepsALockedParameterExactlyWhereTheWindowShowsItsLock)
{
    open();
    auto& w = window();
    std::set<const juce::AudioProcessorParameter*> shownWithLock;
    for (const auto& knobs : { w.knobs, w.tuning.knobs })
        for (auto* knob : knobs)
            if (knob->commands.lockEnabled)
                shownWithLock.insert (knob->parameter);
    for (auto* button : w.buttons)
        if (button->commands.lockEnabled)
            shownWithLock.insert (button->parameter);

    // Runs over the processor's parameters, not the controls, so a parameter without any control
    // is covered too and must report no lock.
    for (auto* parameter : organ.getParameters())
        EXPECT_EQ (organ.params.hasLock (*parameter), shownWithLock.count (parameter) == 1) << parameter->getName (50);
}

TEST_F (WindowLearnTest, ARestoredLockTheWindowCannotShowHoldsNoPresetValueBackAndStaysListed)
{
    auto& p = organ.params;
    p.masterTune->setValueNotifyingHost (0.9f);
    p.volume->setValueNotifyingHost (0.25f);
    const auto preset = data.root().getChildFile ("Tuned.qmp");
    ASSERT_TRUE (organ.savePresetFile (preset.getFullPathName()).wasOk());
    p.masterTune->setValueNotifyingHost (0.1f);
    p.volume->setValueNotifyingHost (0.75f);

    // A state saved elsewhere names Master Tune, which has no lock on screen, beside Volume.
    organ.lockedParametersText = "Master Tune|Volume";
    // The text and the list are both set, then sent through a saved chunk, so that the locks come
    // back the way a host would restore them.
    organ.lockedParameters = { "Master Tune", "Volume" };
    juce::MemoryBlock chunk;
    organ.getStateInformation (chunk);
    organ.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    open();
    messagepump::drain();

    ASSERT_TRUE (organ.loadPresetFile (preset.getFullPathName()));
    // Master Tune moves from 0.1 to the preset's 0.9 although it is listed as locked, while Volume
    // keeps its 0.75.
    EXPECT_FLOAT_EQ (p.masterTune->getValue(), 0.9f);
    EXPECT_FLOAT_EQ (p.volume->getValue(), 0.75f);
    messagepump::drain();
    EXPECT_TRUE (window().volumeKnob.commands.locked);
    EXPECT_EQ (organ.lockedParametersText, "Master Tune|Volume");
}

// The expected text is built from the window's own arrays, knobs first, so the order of the list
// is checked as well as its contents. The lockEnabled test leaves out switches without the
// feature.
TEST_F (WindowLearnTest, LockAllListsKnobsThenSwitchesAndUnlockAllEmptiesTheList)
{
    open();
    auto& w = window();
    w.leakageKnob.popupMenuCallback (torvel::ControlMenuId::lockAll);
    messagepump::drain();
    juce::StringArray expected;
    for (auto* knob : w.knobs)
        expected.add (knob->parameter->getName (50));
    for (auto* button : w.buttons)
        if (button->commands.lockEnabled)
            expected.add (button->parameter->getName (50));
    EXPECT_EQ (organ.lockedParametersText, expected.joinIntoString ("|"));
    // The badge is required only if the switch is actually showing; otherwise this check passes
    // whatever the badge does.
    EXPECT_TRUE (w.echoSyncSwitch.lockBadge.isVisible() || ! w.echoSyncSwitch.isShowing());

    // Given on a switch although Lock All came from a knob: either kind of control must act on all
    // the lockable ones.
    w.rockerSwitches[0].popupMenuCallback (torvel::ControlMenuId::unlockAll);
    messagepump::drain();
    EXPECT_EQ (organ.lockedParametersText, "");
    EXPECT_FALSE (w.volumeKnob.commands.locked);
}

TEST_F (WindowLearnTest, AStoredLockListLocksItsControlsWhenTheWindowOpens)
{
    // The last name matches no control. It must lock nothing, yet still be in the list at the end.
    organ.lockedParameters = { "Volume", "VOX III", "No Such Control" };
    open();
    EXPECT_TRUE (window().volumeKnob.commands.locked);
    EXPECT_TRUE (window().rockerSwitches[5].commands.locked);
    EXPECT_FALSE (window().biasKnob.commands.locked);
    // Pumps far longer than the usual refresh wait, so that a refresh which dropped the locks or
    // pruned the unknown name would show up.
    pumpFor (1200);
    EXPECT_TRUE (window().volumeKnob.commands.locked);
    EXPECT_EQ (organ.lockedParameters.size(), 3);
}

/** The locks a window opens with, those of a state the host restores later, a lock command the
    user then gives on a knob, and the locks the processor holds afterwards. */
struct RestoredLocksCase
{
    const char* label;
    // Parameter names separated by "|", as in the processor's own text; an empty string means no
    // locks. The same form is used for the two lists below.
    const char* shown;
    const char* restored;
    // A pointer to member, because the table is built before any window exists. Each case applies
    // it to the window it has just opened.
    torvel::TorvelKnob CantifloraPluginWindow::*knob;
    int command;
    const char* afterCommand;
};

TEST_F (WindowLearnTest, TheControlsFollowTheLocksOfAStateRestoredLaterAndAUsersLockChangesOnlyItsOwn)
{
    using W = CantifloraPluginWindow;
    // In the first case the window opens with Volume locked, the host then restores Reverb Amount,
    // and the user locks Overdrive Amount. The result is "Reverb Amount|Overdrive Amount"; if the
    // window wrote back the locks it opened with, Volume would reappear.
    const RestoredLocksCase cases[] = {
        { "a restored lock is kept", "Volume", "Reverb Amount", &W::overdriveAmountKnob, torvel::ControlMenuId::lock, "Reverb Amount|Overdrive Amount" },
        { "a cleared lock stays cleared", "Reverb Amount", "", &W::overdriveAmountKnob, torvel::ControlMenuId::lock, "Overdrive Amount" },
        { "an unlock takes out only its own", "", "Volume|Reverb Amount|Bias", &W::reverbAmountKnob, torvel::ControlMenuId::unlock, "Volume|Bias" },
        { "a name no control shows stays", "", "No Such Control|Reverb Amount", &W::overdriveAmountKnob, torvel::ControlMenuId::lock, "No Such Control|Reverb Amount|Overdrive Amount" },
        { "Unlock All leaves nothing locked", "Volume", "No Such Control|Reverb Amount", &W::biasKnob, torvel::ControlMenuId::unlockAll, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The previous case's window is closed before the locks are set, so the next one opens
        // with this case's list.
        editor.reset();
        organ.lockedParametersText = c.shown;
        organ.lockedParameters = juce::StringArray::fromTokens (c.shown, "|", "");
        open();
        auto& w = window();
        ASSERT_EQ (w.volumeKnob.commands.locked, juce::String (c.shown) == "Volume");

        // The host restores a state of its own with the window open.
        juce::MemoryBlock chunk;
        {
            // Starts from the processor's current state and replaces only the lock list, so the
            // restore changes nothing but the locks.
            auto state = organ.createStateXml();
            state->setAttribute ("ParameterLock", c.restored);
            juce::AudioProcessor::copyXmlToBinary (*state, chunk);
        }
        organ.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
        const auto restored = juce::StringArray::fromTokens (c.restored, "|", "");
        // Each knob must agree in both directions: restored locks shown, old ones gone. Names that
        // no knob carries are ignored here and are checked through the processor's list below.
        const auto showsRestored = [&] {
            for (auto* knob : w.knobs)
                if (knob->commands.locked != restored.contains (knob->parameter->getName (50)))
                    return false;
            return true;
        };
        EXPECT_TRUE (messagepump::until (showsRestored, 5000));

        (w.*c.knob).popupMenuCallback (c.command);
        messagepump::drain();
        EXPECT_EQ (organ.lockedParametersText, c.afterCommand);
        EXPECT_EQ (organ.lockedParameters.joinIntoString ("|"), c.afterCommand);
        // True for the lock commands, false for both unlock and Unlock All.
        EXPECT_EQ ((w.*c.knob).commands.locked, c.command == torvel::ControlMenuId::lock);
        // Checks the list again after a pause, since a late refresh of the controls must not put
        // earlier locks back.
        pumpFor (refreshWaitMs);
        EXPECT_EQ (organ.lockedParametersText, c.afterCommand);
    }
}

TEST_F (WindowLearnTest, ASwitchWithoutTheLockFeatureStaysOutOfTheListAndUnlockAllEmptiesIt)
{
    open();
    auto& w = window();
    // A switch that is held locked with its lock feature off, as the top bar keeps its bypass.
    auto& held = w.speakersSwitch;
    held.commands.lockEnabled = false;
    held.commands.locked = true;

    // The order matters: Unlock All runs on the full list that Lock All has just made. The held
    // switch must stay locked through both and never enter the list.
    for (const auto command : { torvel::ControlMenuId::lockAll, torvel::ControlMenuId::unlockAll })
    {
        w.volumeKnob.popupMenuCallback (command);
        messagepump::drain();
        EXPECT_TRUE (held.commands.locked);
        EXPECT_FALSE (organ.lockedParameters.contains ("Speakers")) << organ.lockedParametersText;
    }
    EXPECT_EQ (organ.lockedParametersText, "");
    EXPECT_TRUE (organ.lockedParameters.isEmpty());
}

// The map is written on two paths, by the window's remove command and by saveMidiLearnMap. The
// test requires the same file text from both.
TEST_F (WindowLearnTest, RemovingAControllerRewritesTheMapAsTheProcessorsWriterDoes)
{
    auto& p = organ.params;
    // The name contains "#", which XML does not allow in an attribute name, so the map has to
    // store it as "_sharp_".
    const auto sharpKey = p.keyTuning[1];
    ASSERT_TRUE (sharpKey->getName (50).contains ("#"));
    // Sets the learn target directly because no window is open yet. The target must be stored
    // before the controller is played, as the next controller message is what makes the binding.
    const auto bind = [this] (juce::AudioProcessorParameter* parameter, int controller) {
        organ.midiLearn.learnTarget.store (indexOf (parameter));
        playController (controller, 0);
    };
    bind (sharpKey, 21);
    bind (p.volume, 7);
    bind (p.attack, 9);
    // The audio thread only asks for the write; the file appears once the message thread runs.
    EXPECT_FALSE (data.settingsFolder().getChildFile ("Cantiflora.qma").existsAsFile());

    open();
    ASSERT_TRUE (messagepump::until ([this] { return mapFileText().contains ("Volume=7"); }, 5000)) << mapFileText();
    pumpFor (refreshWaitMs);
    window().volumeKnob.popupMenuCallback (torvel::ControlMenuId::removeCC);
    messagepump::drain();

    const auto mapFile = data.settingsFolder().getChildFile ("Cantiflora.qma");
    // Keeps the raw text, not the parsed attributes, so that the comparison at the end also covers
    // formatting and attribute order.
    const auto afterRemoval = mapFile.loadFileAsString();
    EXPECT_TRUE (mapFileText().contains ("_sharp_=21")) << mapFileText();
    EXPECT_FALSE (afterRemoval.contains ("#"));
    EXPECT_FALSE (mapFileText().contains ("Volume"));
    EXPECT_TRUE (mapFileText().contains ("Attack=9"));
    // Replaced through a temporary file: no second map file is left beside it.
    EXPECT_EQ (mapFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*.qma"), 1);

    // With the file deleted, the text compared below can only come from the save that follows.
    ASSERT_TRUE (mapFile.deleteFile());
    ASSERT_TRUE (organ.saveMidiLearnMap (organ.midiLearn));
    EXPECT_EQ (mapFile.loadFileAsString(), afterRemoval);
}
} // namespace
