/*
 * Feeds pointer, computer key and focus events to an on-screen piano keyboard and checks which
 * notes reach the key state it shares with its listeners. In the first fixture a recorder logs the
 * note events from that state, so most tests are a short script of input followed by a comparison
 * with the log. The second fixture puts the keyboard on a real processor's key state and checks
 * both directions: host notes light keys after a display tick, and pointer notes come out as
 * sound. Handlers are mostly called directly; the focus test goes through the window's peer and
 * has to wait for messages.
 */
#include "controls/TorvelMidiKeyboardComponent.h"

#include "KeyboardTestSupport.h"
#include "MessagePump.h"
#include "ScriptedInput.h"
#include "Snapshot.h"
#include "VirtualDisplay.h"
#include "core/CantifloraProcessor.h"
#include "core/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using controlstest::mouseAt;
using controlstest::NoteEvent;

// Members are built in this order and destroyed in reverse, so the keyboard goes first, while the
// state and the recorder it reports to still exist.
struct KeyboardFixture : testing::Test
{
    controlstest::VirtualDisplay display;
    juce::ScopedJuceInitialiser_GUI juce;
    controlstest::TestWindow window;
    juce::MidiKeyboardState state;
    controlstest::NoteRecorder recorder { state };
    // Held by pointer so that a test can destroy the keyboard early and still inspect the state
    // and the recorder.
    std::unique_ptr<controlstest::TestKeyboard> keyboard = std::make_unique<controlstest::TestKeyboard> (state);

    KeyboardFixture() { window.addChildComponent (*keyboard); }

    /** The notes and directions recorded so far, velocities left out. */
    std::vector<std::pair<bool, int>> notes() const
    {
        // The channel is dropped as well, so tests about channels or velocities compare
        // recorder.events instead.
        std::vector<std::pair<bool, int>> result;
        for (const auto& event : recorder.events)
            result.emplace_back (event.isOn, event.note);
        return result;
    }

    // These three call the handlers directly, so the notes are recorded by the time the call
    // returns and no messages need pumping.
    void press (juce::Point<float> at) { keyboard->mouseDown (mouseAt (*keyboard, at)); }
    void drag (juce::Point<float> to) { keyboard->mouseDrag (mouseAt (*keyboard, to, true)); }
    void release (juce::Point<float> at) { keyboard->mouseUp (mouseAt (*keyboard, at, true)); }
};

using Notes = std::vector<std::pair<bool, int>>;

TEST_F (KeyboardFixture, ADragAcrossWhiteKeysPlaysAGlissandoAndTheReleaseEndsIt)
{
    // Each new key ends the old note before it starts its own, so three keys give five events and
    // one note sounds at a time; the third is still on here.
    press (keyboard->pointOn (60));
    drag (keyboard->pointOn (62));
    drag (keyboard->pointOn (64));
    EXPECT_EQ (notes(), (Notes { { true, 60 }, { false, 60 }, { true, 62 }, { false, 62 }, { true, 64 } }));

    release (keyboard->pointOn (64));
    EXPECT_EQ (notes().back(), std::make_pair (false, 64));
    // The mask 0xffff covers all 16 channels, so the note may not linger on any of them.
    EXPECT_FALSE (state.isNoteOnForChannels (0xffff, 64));
}

TEST_F (KeyboardFixture, ADragOffTheKeysHoldsTheLastNoteUntilTheRelease)
{
    press (keyboard->pointOn (60));
    // Leaving the keys is not a release: no note-off is recorded until the button goes up, even
    // though that happens outside too.
    drag ({ 300.0f, 400.0f }); // below the keyboard
    EXPECT_EQ (notes(), (Notes { { true, 60 } }));

    release ({ 300.0f, 400.0f });
    EXPECT_EQ (notes(), (Notes { { true, 60 }, { false, 60 } }));
}

TEST_F (KeyboardFixture, TheTopPixelRowBelongsToTheBlackLineAndPlaysNothing)
{
    // Both halves of the test share this x, so the row is all that differs between a hit and a
    // miss.
    const float x = keyboard->pointOn (60).x;
    EXPECT_NE (keyboard->getComponentAt (juce::Point<int> (static_cast<int> (x), 0)), keyboard.get());
    EXPECT_EQ (keyboard->getComponentAt (juce::Point<int> (static_cast<int> (x), 1)), keyboard.get());

    // 0.5 lies in row 0 and 1.5 in row 1. The handler is called without a hit test, so it has to
    // reject the top row by itself.
    press ({ x, 0.5f });
    EXPECT_TRUE (recorder.events.empty());
    press ({ x, 1.5f });
    EXPECT_EQ (notes(), (Notes { { true, 60 } }));
}

TEST_F (KeyboardFixture, VelocityGrowsAlongTheKey)
{
    press (keyboard->pointOn (60, 0.1f));
    release (keyboard->pointOn (60, 0.1f));
    press (keyboard->pointOn (60, 0.95f));
    // The events are on, off, on, so the two press velocities are at 0 and 2. The assertion also
    // guards the indexing below.
    ASSERT_EQ (recorder.events.size(), 3u);
    EXPECT_LT (recorder.events[0].velocity, 0.3f);
    EXPECT_GT (recorder.events[2].velocity, 0.8f);
}

// Pointers are counted per note: the first one down starts it, a second adds no event, and the
// note ends when the last one leaves, whichever that is.
TEST_F (KeyboardFixture, ANoteTwoPointersHoldSoundsUntilBothLetGo)
{
    const auto on60 = keyboard->pointOn (60);
    keyboard->updateNoteUnderMouse (on60, true, 0);
    keyboard->updateNoteUnderMouse (on60, true, 1);
    EXPECT_EQ (notes(), (Notes { { true, 60 } }));

    keyboard->updateNoteUnderMouse (on60, false, 0);
    EXPECT_EQ (notes(), (Notes { { true, 60 } }));
    EXPECT_TRUE (state.isNoteOn (1, 60));

    keyboard->updateNoteUnderMouse (on60, false, 1);
    EXPECT_EQ (notes(), (Notes { { true, 60 }, { false, 60 } }));

    // The same the other way round: the first pointer lets go last.
    keyboard->updateNoteUnderMouse (on60, true, 0);
    keyboard->updateNoteUnderMouse (on60, true, 1);
    keyboard->updateNoteUnderMouse (on60, false, 1);
    EXPECT_TRUE (state.isNoteOn (1, 60));
    keyboard->updateNoteUnderMouse (on60, false, 0);
    EXPECT_EQ (notes(), (Notes { { true, 60 }, { false, 60 }, { true, 60 }, { false, 60 } }));
}

TEST_F (KeyboardFixture, PointersBeyondTheFingerSlotsAreIgnored)
{
    // Valid slots run from 0 to numFingerSlots - 1, so -1 and numFingerSlots are the nearest
    // values outside. Each index tries a press, a move to another key and a release, because any
    // of these could touch a slot.
    for (const int finger : { -1, torvel::TorvelMidiKeyboardComponent::numFingerSlots, 40, 99 })
    {
        keyboard->updateNoteUnderMouse (keyboard->pointOn (60), true, finger);
        keyboard->updateNoteUnderMouse (keyboard->pointOn (62), true, finger);
        keyboard->updateNoteUnderMouse (keyboard->pointOn (62), false, finger);
    }
    EXPECT_TRUE (recorder.events.empty());

    // The highest valid slot still plays, which shows that the limit is not one too low.
    keyboard->updateNoteUnderMouse (keyboard->pointOn (60), true, torvel::TorvelMidiKeyboardComponent::numFingerSlots - 1);
    EXPECT_EQ (notes(), (Notes { { true, 60 } }));
}

TEST_F (KeyboardFixture, ComputerKeysPlayFromTheMapOctaveAtFullVelocityAndReleaseAtZero)
{
    controlstest::ScriptedInput input;
    // An unmapped key returns false, which leaves it free for other handlers.
    EXPECT_FALSE (keyboard->keyPressed (juce::KeyPress ('z')));
    EXPECT_FALSE (keyboard->keyPressed (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 0))); // not with Ctrl

    // The three keys give 72, 73 and 88, so their offsets from the base note 72 (octave 6 times
    // 12) are 0, 1 and 16.
    for (const char key : { 'a', 'w', ';' })
    {
        input.press (key);
        keyboard->keyStateChanged (true);
        EXPECT_TRUE (keyboard->keyPressed (juce::KeyPress (key)));
    }
    EXPECT_TRUE (keyboard->keyPressed (juce::KeyPress ('a'))); // the key repeats: no second note
    EXPECT_FALSE (keyboard->keyStateChanged (true));           // nothing went up

    input.release ('a');
    input.release ('w');
    input.release (';');
    // One key change ends all three notes. They end from the highest down, 88, 73, 72, whatever
    // order the keys were let go in, and the list below depends on that.
    EXPECT_TRUE (keyboard->keyStateChanged (false));

    EXPECT_EQ (recorder.events,
               (std::vector<NoteEvent> { { true, 1, 72, 1.0f },
                                         { true, 1, 73, 1.0f },
                                         { true, 1, 88, 1.0f },
                                         { false, 1, 88, 0.0f },
                                         { false, 1, 73, 0.0f },
                                         { false, 1, 72, 0.0f } }));
}

TEST_F (KeyboardFixture, AKeyTappedFasterThanTheWindowHandlesItPlaysItsNoteFromThePress)
{
    // The key is up again by the time the press is handled: the press still says which key it was.
    controlstest::ScriptedInput input;
    // Nothing was pressed on the scripted input, so 'a' counts as up throughout. The note starts
    // from the KeyPress itself, and the key change that follows finds the key up and ends it.
    EXPECT_TRUE (keyboard->keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (keyboard->keyStateChanged (false));
    EXPECT_EQ (notes(), (Notes { { true, 72 }, { false, 72 } }));
}

TEST_F (KeyboardFixture, LosingTheFocusKeepsAComputerKeyNoteUntilTheNextKeyChange)
{
    controlstest::ScriptedInput input;
    input.press ('a');
    keyboard->keyPressed (juce::KeyPress ('a'));
    keyboard->focusLost (juce::Component::focusChangedDirectly);
    input.release ('a');
    // The key is already up here, but the keyboard learns of that at its next key change, so the
    // note still sounds.
    EXPECT_TRUE (state.isNoteOn (1, 72));

    keyboard->keyStateChanged (false);
    EXPECT_FALSE (state.isNoteOn (1, 72));
}

TEST_F (KeyboardFixture, KeyChangesReachTheKeyboardThroughTheWindowOnlyWhileItHasTheFocus)
{
    // Here the events enter through the window's peer, which passes them to the focused component,
    // so the routing is tested as well as the handlers.
    controlstest::ScriptedInput input;
    juce::Component elsewhere; // another control that can take the focus
    elsewhere.setWantsKeyboardFocus (true);
    window.addAndMakeVisible (elsewhere);
    elsewhere.setBounds (0, 0, 100, 30);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);

    keyboard->grabKeyboardFocus();
    // Focus may arrive later than the request, so messages are pumped until it has; a key sent too
    // early would go elsewhere.
    ASSERT_TRUE (messagepump::until ([&] { return keyboard->hasKeyboardFocus (false); }));
    input.press ('a');
    peer->handleKeyUpOrDown (true);
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress ('a'))); // a mapped key is used up
    EXPECT_EQ (notes(), (Notes { { true, 72 } }));

    elsewhere.grabKeyboardFocus();
    ASSERT_TRUE (messagepump::until ([&] { return elsewhere.hasKeyboardFocus (false); }));
    input.press ('w');
    peer->handleKeyUpOrDown (true);
    // False means that nobody used the key: the focused control ignores it and the keyboard is not
    // asked.
    EXPECT_FALSE (peer->handleKeyPress (juce::KeyPress ('w')));
    EXPECT_EQ (notes(), (Notes { { true, 72 } })); // not the keyboard's key; 72 still sounds

    // Back on the keyboard, the release of 'a' ends its note; 'w', pressed while another control
    // had the focus, plays nothing.
    keyboard->grabKeyboardFocus();
    ASSERT_TRUE (messagepump::until ([&] { return keyboard->hasKeyboardFocus (false); }));
    input.release ('a');
    peer->handleKeyUpOrDown (false);
    // 'w' is still down during this key change and no 73 appears, so a key change does not start
    // notes for keys already held.
    EXPECT_EQ (notes(), (Notes { { true, 72 }, { false, 72 } }));
}

TEST_F (KeyboardFixture, KeysMappedOutsideTheMidiRangePlayNothing)
{
    controlstest::ScriptedInput input;
    // Octave 10 puts the base note at 120. ';' would be 120 + 16 = 136 and is dropped, while 'a'
    // gives 120 and plays.
    keyboard->setKeyPressBaseOctave (10); // offsets 8 and up would land above note 127
    input.press (';');
    keyboard->keyPressed (juce::KeyPress (';'));
    input.press ('a');
    keyboard->keyPressed (juce::KeyPress ('a'));
    EXPECT_EQ (notes(), (Notes { { true, 120 } }));
}

TEST_F (KeyboardFixture, DestroyingTheKeyboardReleasesEveryNoteItHolds)
{
    controlstest::ScriptedInput input;
    // One note comes from the mouse, one from a finger slot and one from a computer key, so all
    // three ways of holding a note are covered.
    press (keyboard->pointOn (60));
    keyboard->updateNoteUnderMouse (keyboard->pointOn (64), true, 3);
    input.press ('a');
    keyboard->keyPressed (juce::KeyPress ('a'));
    ASSERT_EQ (recorder.events.size(), 3u);

    // The state outlives the keyboard, so the destructor has to send the note-offs: three more
    // events, six in all.
    keyboard.reset();

    for (const int note : { 60, 64, 72 })
        EXPECT_FALSE (state.isNoteOnForChannels (0xffff, note)) << note;
    EXPECT_EQ (recorder.events.size(), 6u);
}

TEST_F (KeyboardFixture, ChangingTheChannelReleasesTheKeysInUse)
{
    press (keyboard->pointOn (60));
    // The held note has to end on channel 1 before the change. A note-off sent afterwards on
    // channel 3 would leave 60 sounding on channel 1.
    keyboard->setMidiChannel (3);
    press (keyboard->pointOn (62));
    ASSERT_EQ (recorder.events.size(), 3u);
    // Press velocities depend on the point hit, so they are copied from the log; channels, notes
    // and the zero release velocity are what is compared.
    EXPECT_EQ (recorder.events,
               (std::vector<NoteEvent> { { true, 1, 60, recorder.events[0].velocity }, { false, 1, 60, 0.0f }, { true, 3, 62, recorder.events[2].velocity } }));
}

TEST_F (KeyboardFixture, OnlyCKeysCarryALabel)
{
    // Octave numbers are note / 12 - 2, so 36 is C1 and 60 is C3. The notes in the loop are white
    // keys other than C.
    EXPECT_EQ (keyboard->getWhiteNoteText (36), "C1");
    EXPECT_EQ (keyboard->getWhiteNoteText (60), "C3");
    for (const int note : { 38, 41, 59, 62 })
        EXPECT_TRUE (keyboard->getWhiteNoteText (note).isEmpty()) << note;
}

/** The keyboard on a real processor's key state, as the plug-in window builds it. */
struct KeyboardOnProcessor : testing::Test
{
    controlstest::VirtualDisplay display;
    testsupport::ProcessorFixture fixture;
    CantifloraProcessor& processor = *fixture.processor;
    controlstest::TestWindow window;
    // Declared after the fixture that owns the processor, so the keyboard is destroyed before the
    // key state it refers to.
    controlstest::TestKeyboard keyboard { processor.keyboardState };

    KeyboardOnProcessor()
    {
        window.addChildComponent (keyboard);
        // Host notes wait in the processor's queue until this callback shows them on the key
        // state; timerCallback runs it.
        keyboard.onDisplayTick = [this] { processor.keyboardQueue.showHostNotes(); };
        processor.prepareToPlay (48000.0, 256);
    }

    void playHostNote (int channel, int note)
    {
        // The buffer length matches the block size given to prepareToPlay.
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (channel, note, 1.0f), 0);
        processor.processBlock (buffer, midi);
    }

    juce::Colour colourOn (int note)
    {
        // The snapshot is taken at scale 1, so a point on the keyboard is also a pixel position in
        // the image.
        const auto image = keyboard.createComponentSnapshot (keyboard.getLocalBounds());
        const auto at = keyboard.pointOn (note);
        return image.getPixelAt (static_cast<int> (at.x), static_cast<int> (at.y));
    }
};

TEST_F (KeyboardOnProcessor, AHostNoteLightsItsKeyOnTheNextTick)
{
    playHostNote (10, 60);
    // Processing the block alone changes nothing on screen; the key lights once the tick has
    // emptied the queue.
    EXPECT_EQ (colourOn (60), juce::Colour (torvel::TorvelMidiKeyboardComponent::whiteKeyColour));

    keyboard.timerCallback();
    EXPECT_EQ (colourOn (60), juce::Colour (torvel::TorvelMidiKeyboardComponent::pressedColour));
    EXPECT_EQ (colourOn (62), juce::Colour (torvel::TorvelMidiKeyboardComponent::whiteKeyColour));

    // Holds a black key as well, so the saved picture shows a host note and a pointer note
    // together.
    keyboard.updateNoteUnderMouse (keyboard.pointOn (63, 0.5f), true, 0);
    controlstest::saveSnapshot (keyboard, "keyboard.png");
}

TEST_F (KeyboardOnProcessor, KeysOfHiddenChannelsStayUnlit)
{
    // The argument is a bit mask in which bit 0 is channel 1, so channel 10 (bit 9) is hidden. The
    // same note lights its key in the test above.
    keyboard.setMidiChannelsToDisplay (1); // channel 1 only
    playHostNote (10, 60);
    keyboard.timerCallback();
    EXPECT_EQ (colourOn (60), juce::Colour (torvel::TorvelMidiKeyboardComponent::whiteKeyColour));
}

TEST_F (KeyboardOnProcessor, TheProcessorReceivesTheMouseNotes)
{
    keyboard.updateNoteUnderMouse (keyboard.pointOn (67), true, 0);

    juce::AudioBuffer<float> buffer (2, 256);
    // The MIDI buffer stays empty, so the note can reach the processor through the shared key
    // state alone.
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    float peak = 0.0f;
    // 40 blocks of 256 samples are about 213 ms at 48 kHz, which gives a slow attack time to
    // become audible.
    for (int block = 0; block < 40; ++block)
    {
        processor.processBlock (buffer, midi);
        peak = std::max (peak, buffer.getMagnitude (0, 0, 256));
    }
    EXPECT_GT (peak, 0.001f);
}
} // namespace
