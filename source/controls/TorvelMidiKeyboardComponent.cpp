/*
 * Turns pointer and computer-key input into note-ons and note-offs on a shared
 * juce::MidiKeyboardState, and paints the keys from that same state. The input code does not draw
 * a pressed key itself: a note change comes back through the listener callbacks, which clear
 * noPendingUpdates, and the next timer tick compares the state with what was last drawn and
 * repaints the keys that differ. Held notes are recorded in two places, keysPressed for computer
 * keys and mouseDownNotes for pointers. Both are emptied by resetAnyKeysInUse, which has to run
 * while midiChannel is still the channel the notes were started on.
 */
#include "TorvelMidiKeyboardComponent.h"

#include "EmbeddedTypefaces.h"
#include "RealtimeInput.h"

#include <algorithm>
#include <string_view>

namespace torvel
{
namespace
{
constexpr int displayTicksPerSecond = 20;
constexpr float keyCornerSize = 4.0f;
constexpr float pressedBlackKeyCornerSize = 3.0f;
constexpr float maxLabelHeight = 12.0f;
constexpr float labelHeightPerKeyWidth = 0.9f;
// ARGB: the alpha byte 0xd9 is 217 of 255, so about 85 percent opaque and the keys show through a
// little.
constexpr juce::uint32 scrollButtonBackground = 0xd9555555;

// Guards the computer-key map, where octave and offset can add up to a note outside MIDI: octave
// 10 with offset 7 gives 127 and passes, offset 8 gives 128 and is rejected.
bool isMidiNote (int note)
{
    return note >= 0 && note < 128;
}

/** A rectangle with only its two bottom corners rounded (the far end of a horizontal key). */
void fillBottomRounded (juce::Graphics& g, juce::Rectangle<float> area, float corner)
{
    juce::Path path;
    path.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), corner, corner, false, false, true, true);
    g.fillPath (path);
}
} // namespace

// Keeps a reference to keyState and uses it up to the end of the destructor, so the state must
// outlive the component.
TorvelMidiKeyboardComponent::TorvelMidiKeyboardComponent (juce::MidiKeyboardState& keyState, Orientation keyboardOrientation)
    : juce::KeyboardComponentBase (keyboardOrientation)
    , state (keyState)
{
    state.addListener (this);

    int offset = 0;
    // The position in the string is the semitone offset: 'a' is 0, 'w' is 1 and ';' is 16. With
    // the default octave 6 that spans notes 72 to 88.
    for (const char key : std::string_view ("awsedftgyhujkolp;"))
        setKeyPressForNote ({ key, 0, 0 }, offset++);

    // -1 stands for no note. The arrays have no initialiser of their own, so they must be filled
    // before the first pointer event or reset reads them.
    mouseOverNotes.fill (-1);
    mouseDownNotes.fill (-1);

    colourChanged();
    setWantsKeyboardFocus (true);
    startTimerHz (displayTicksPerSecond);

    setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, juce::Colour (pressedColour));
    setColour (upDownButtonBackgroundColourId, juce::Colour (scrollButtonBackground));
    setColour (upDownButtonArrowColourId, juce::Colours::white);
    addAndMakeVisible (blackLine);
}

TorvelMidiKeyboardComponent::~TorvelMidiKeyboardComponent()
{
    // Closing the window must not leave a note sounding.
    resetAnyKeysInUse();
    state.removeListener (this);
}

// Takes effect from the next note-on; notes already sounding are not touched. With
// useMousePosition, a press that yields 0.5 and a newVelocity of 0.8 plays at 0.4.
void TorvelMidiKeyboardComponent::setVelocity (float newVelocity, bool useMousePosition)
{
    velocity = newVelocity;
    useMousePositionForVelocity = useMousePosition;
}

void TorvelMidiKeyboardComponent::setMidiChannel (int channel)
{
    if (channel != midiChannel)
    {
        // The note-offs go out on midiChannel, so they must be sent before it changes; otherwise
        // the notes on the old channel would never end.
        resetAnyKeysInUse();
        midiChannel = juce::jlimit (1, 16, channel);
    }
}

void TorvelMidiKeyboardComponent::setMidiChannelsToDisplay (int mask)
{
    midiInChannelMask = mask;
    // No note has changed, but the set of shown notes may have, so this makes the next tick
    // compare the keys again.
    noPendingUpdates.store (false);
}

void TorvelMidiKeyboardComponent::setKeyPressForNote (const juce::KeyPress& key, int offset)
{
    // keyPresses and keyPressNotes are parallel arrays: the same index holds a key and its offset.
    // Dropping the old entry first keeps one key per offset.
    removeKeyPressForNote (offset);
    keyPresses.add (key);
    keyPressNotes.add (offset);
}

void TorvelMidiKeyboardComponent::removeKeyPressForNote (int offset)
{
    // Runs backwards so that a removal does not shift entries still to be visited.
    for (int i = keyPressNotes.size(); --i >= 0;)
    {
        if (keyPressNotes.getUnchecked (i) == offset)
        {
            keyPressNotes.remove (i);
            keyPresses.remove (i);
        }
    }
}

void TorvelMidiKeyboardComponent::clearKeyMappings()
{
    // Must come before the maps are emptied: keyStateChanged finds held notes through them, so
    // afterwards a key release would no longer end its note.
    resetAnyKeysInUse();
    keyPresses.clear();
    keyPressNotes.clear();
}

void TorvelMidiKeyboardComponent::setKeyPressBaseOctave (int octave)
{
    keyMappingOctave = octave;
}

void TorvelMidiKeyboardComponent::resetAnyKeysInUse()
{
    // Notes from computer keys. They are tracked apart from the pointer slots, so both records
    // have to be walked.
    if (! keysPressed.isZero())
    {
        for (int note = 128; --note >= 0;)
            if (keysPressed[note])
                state.noteOff (midiChannel, note, 0.0f);
        keysPressed.clear();
    }

    for (int finger = numFingerSlots; --finger >= 0;)
    {
        const auto slot = static_cast<size_t> (finger);
        if (mouseDownNotes[slot] >= 0)
            state.noteOff (midiChannel, mouseDownNotes[slot], 0.0f);
        mouseDownNotes[slot] = -1;
        // The hover note is dropped as well, so the next pointer event counts as a fresh entry
        // onto its key.
        mouseOverNotes[slot] = -1;
    }
}

bool TorvelMidiKeyboardComponent::isHeldByAFinger (int note) const
{
    return std::find (mouseDownNotes.begin(), mouseDownNotes.end(), note) != mouseDownNotes.end();
}

// Ends the note held in one pointer slot. Callers have already checked that finger is in range and
// that its slot holds a note.
void TorvelMidiKeyboardComponent::releaseFinger (int finger, float eventVelocity)
{
    auto& held = mouseDownNotes[static_cast<size_t> (finger)];
    const int note = held;
    // The slot is emptied before the search below. If it still held the note, the finger would
    // find itself and the note-off would never be sent.
    held = -1;
    // Another pointer on the same key keeps it sounding.
    if (! isHeldByAFinger (note))
        state.noteOff (midiChannel, note, eventVelocity);
}

void TorvelMidiKeyboardComponent::updateNoteUnderMouse (const juce::MouseEvent& e, bool isDown)
{
    // Positions are converted to this component's coordinates, which the key hit test expects, and
    // the source index picks the finger slot.
    updateNoteUnderMouse (e.getEventRelativeTo (this).position, isDown, e.source.getIndex());
}

void TorvelMidiKeyboardComponent::updateNoteUnderMouse (juce::Point<float> position, bool isDown, int finger)
{
    // A pointer source without a slot of its own plays nothing rather than writing past the slots.
    if (finger < 0 || finger >= numFingerSlots)
        return;

    const auto slot = static_cast<size_t> (finger);
    const auto noteInfo = getNoteAndVelocityAtPosition (position);
    const int newNote = noteInfo.note;
    // With position velocity on, the set velocity scales the result; with it off, the place of the
    // press has no influence.
    const float eventVelocity = useMousePositionForVelocity ? noteInfo.velocity * velocity : velocity;

    // Hover is tracked whether or not the pointer is pressed. Both the key left and the key
    // entered are repainted, and repaintNote drops a -1.
    if (newNote != mouseOverNotes[slot])
    {
        repaintNote (mouseOverNotes[slot]);
        repaintNote (newNote);
        mouseOverNotes[slot] = newNote;
    }

    if (isDown)
    {
        // Staying on the same key does nothing, so a drag within one key does not retrigger it.
        // Dragging from 60 to 62 sends note-off 60, then note-on 62, and leaves 62 in the slot. If
        // newNote is -1, the old note ends and the slot stays empty.
        if (newNote != mouseDownNotes[slot])
        {
            if (mouseDownNotes[slot] >= 0)
                releaseFinger (finger, eventVelocity);

            // A key another pointer already holds is held by this one too, without a second
            // note-on, so that it sounds until the last pointer on it lets go.
            if (newNote >= 0)
            {
                if (! isHeldByAFinger (newNote))
                    state.noteOn (midiChannel, newNote, eventVelocity);
                mouseDownNotes[slot] = newNote;
            }
        }
    }
    else if (mouseDownNotes[slot] >= 0)
    {
        // Reached from mouseUp, but also from a move, enter or exit event, as those pass isDown as
        // false too. The note in the slot ends wherever the pointer now is.
        releaseFinger (finger, eventVelocity);
    }
}

void TorvelMidiKeyboardComponent::repaintNote (int note)
{
    // Skips notes that are scrolled out of view and the -1 used for no note.
    if (getRangeStart() <= note && note <= getRangeEnd())
        repaint (getRectangleForKey (note).getSmallestIntegerContainer());
}

void TorvelMidiKeyboardComponent::mouseMove (const juce::MouseEvent& e)
{
    updateNoteUnderMouse (e, false);
}

void TorvelMidiKeyboardComponent::mouseEnter (const juce::MouseEvent& e)
{
    updateNoteUnderMouse (e, false);
}

void TorvelMidiKeyboardComponent::mouseExit (const juce::MouseEvent& e)
{
    updateNoteUnderMouse (e, false);
}

void TorvelMidiKeyboardComponent::mouseDown (const juce::MouseEvent& e)
{
    // The hook mouseDownOnKey can veto the press by returning false; then no note starts and the
    // slot is unchanged.
    const int note = getNoteAndVelocityAtPosition (e.position).note;
    if (note >= 0 && mouseDownOnKey (note, e))
        updateNoteUnderMouse (e, true);
}

void TorvelMidiKeyboardComponent::mouseDrag (const juce::MouseEvent& e)
{
    const int note = getNoteAndVelocityAtPosition (e.position).note;
    // Off the keys the note is -1 and nothing is updated, so a note dragged off the keyboard keeps
    // sounding until the pointer returns to another key or is released.
    if (note >= 0 && mouseDraggedToKey (note, e))
        updateNoteUnderMouse (e, true);
}

void TorvelMidiKeyboardComponent::mouseUp (const juce::MouseEvent& e)
{
    // The release comes first and does not depend on the position, so a button let go outside the
    // keys still ends its note. The hook below runs only over a key, after the note-off.
    updateNoteUnderMouse (e, false);

    const int note = getNoteAndVelocityAtPosition (e.position).note;
    if (note >= 0)
        mouseUpOnKey (note, e);
}

bool TorvelMidiKeyboardComponent::mouseDownOnKey (int, const juce::MouseEvent&)
{
    return true;
}

bool TorvelMidiKeyboardComponent::mouseDraggedToKey (int, const juce::MouseEvent&)
{
    return true;
}

void TorvelMidiKeyboardComponent::mouseUpOnKey (int, const juce::MouseEvent&)
{
}

bool TorvelMidiKeyboardComponent::keyPressed (const juce::KeyPress& key)
{
    // The press says which key went down and with which modifier keys: a mapped key with exactly
    // its modifiers plays its note (once, however often the key repeats).
    const int index = keyPresses.indexOf (key);
    if (index < 0)
        return false;

    // Offset 4 in octave 6 gives 12 * 6 + 4 = 76.
    const int note = 12 * keyMappingOctave + keyPressNotes.getUnchecked (index);
    if (isMidiNote (note) && ! keysPressed[note])
    {
        keysPressed.setBit (note);
        state.noteOn (midiChannel, note, velocity);
    }
    // A mapped key counts as handled even when it repeats or its note is out of range, so it is
    // not passed on to other components.
    return true;
}

bool TorvelMidiKeyboardComponent::keyStateChanged (bool)
{
    // A release does not say which key went up: the notes whose keys are no longer held end.
    bool anyNoteChanged = false;

    for (int i = keyPresses.size(); --i >= 0;)
    {
        const int note = 12 * keyMappingOctave + keyPressNotes.getUnchecked (i);
        // Only the key code is tested, not the modifiers, so letting go of a modifier alone does
        // not end the note.
        if (isMidiNote (note) && keysPressed[note] && ! RealtimeInput::isKeyCodeDown (keyPresses.getReference (i).getKeyCode()))
        {
            keysPressed.clearBit (note);
            state.noteOff (midiChannel, note, 0.0f);
            anyNoteChanged = true;
        }
    }

    return anyNoteChanged;
}

void TorvelMidiKeyboardComponent::focusLost (FocusChangeType)
{
    // Held notes keep sounding; the next key change after the focus returns releases them.
}

void TorvelMidiKeyboardComponent::resized()
{
    blackLine.setBounds (0, 0, getWidth(), 1);
    juce::KeyboardComponentBase::resized();
}

void TorvelMidiKeyboardComponent::colourChanged()
{
    // An opaque component must cover its whole area, which drawKeyboardBackground does by filling
    // it with a solid colour. JUCE calls this again whenever setColour changes a colour.
    setOpaque (findColour (juce::MidiKeyboardComponent::whiteNoteColourId).isOpaque());
    repaint();
}

void TorvelMidiKeyboardComponent::timerCallback()
{
    // Runs before the flag is tested, so notes the owner hands over here are shown in this same
    // tick.
    if (onDisplayTick)
        onDisplayTick();

    // Reads and resets the flag in one step, before the keys are compared. A note arriving during
    // the loop clears it again and is picked up at the next tick; resetting it after the loop
    // could lose that note.
    if (noPendingUpdates.exchange (true))
        return;

    for (int note = getRangeStart(); note <= getRangeEnd(); ++note)
    {
        const bool isOn = state.isNoteOnForChannels (midiInChannelMask, note);
        if (keysCurrentlyDrawnDown[note] != isOn)
        {
            // This record serves the comparison only. Painting asks the key state directly.
            keysCurrentlyDrawnDown.setBit (note, isOn);
            repaintNote (note);
        }
    }
}

void TorvelMidiKeyboardComponent::handleNoteOn (juce::MidiKeyboardState*, int, int, float)
{
    // Just raises the request for a redraw. Repainting here would touch the component from
    // whatever thread changed the note.
    noPendingUpdates.store (false);
}

void TorvelMidiKeyboardComponent::handleNoteOff (juce::MidiKeyboardState*, int, int, float)
{
    noPendingUpdates.store (false);
}

juce::String TorvelMidiKeyboardComponent::getWhiteNoteText (int note)
{
    if (note % 12 == 0)
        return juce::MidiMessage::getMidiNoteName (note, true, true, getOctaveForMiddleC());
    return {};
}

void TorvelMidiKeyboardComponent::drawKeyboardBackground (juce::Graphics& g, juce::Rectangle<float>)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void TorvelMidiKeyboardComponent::drawWhiteKey (int note, juce::Graphics& g, juce::Rectangle<float> area)
{
    // Pressed means sounding on a displayed channel, whatever started the note. The hover flag and
    // line colour are passed for overriding classes; the drawing below ignores them.
    drawWhiteNote (note,
                   g,
                   area,
                   state.isNoteOnForChannels (midiInChannelMask, note),
                   std::find (mouseOverNotes.begin(), mouseOverNotes.end(), note) != mouseOverNotes.end(),
                   findColour (juce::MidiKeyboardComponent::keySeparatorLineColourId),
                   findColour (juce::MidiKeyboardComponent::textLabelColourId));
}

void TorvelMidiKeyboardComponent::drawBlackKey (int note, juce::Graphics& g, juce::Rectangle<float> area)
{
    drawBlackNote (note,
                   g,
                   area,
                   state.isNoteOnForChannels (midiInChannelMask, note),
                   std::find (mouseOverNotes.begin(), mouseOverNotes.end(), note) != mouseOverNotes.end(),
                   findColour (juce::MidiKeyboardComponent::blackNoteColourId));
}

void TorvelMidiKeyboardComponent::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool, juce::Colour, juce::Colour textColour)
{
    g.setColour (juce::Colour (isDown ? pressedColour : whiteKeyColour));
    // The one-pixel inset on each side lets the dark background show between neighbouring keys,
    // which is what separates them.
    fillBottomRounded (g, { area.getX() + 1.0f, area.getY() + 1.0f, area.getWidth() - 2.0f, area.getHeight() - 2.0f }, keyCornerSize);

    const auto text = getWhiteNoteText (note);
    if (text.isNotEmpty())
    {
        g.setColour (textColour);
        // The label shrinks with narrow keys: a 10-pixel key gets height 9, and from about 13.3
        // pixels the limit of 12 applies.
        g.setFont (EmbeddedTypefaces::atSansSize (juce::jmin (maxLabelHeight, getKeyWidth() * labelHeightPerKeyWidth)));
        g.drawText (text, juce::Rectangle<float> (area.getX() + 1.0f, area.getY(), area.getWidth() - 1.0f, area.getHeight() - 2.0f), juce::Justification::centredBottom, false);
    }
}

void TorvelMidiKeyboardComponent::drawBlackNote (int, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool, juce::Colour noteFillColour)
{
    g.setColour (noteFillColour);
    fillBottomRounded (g, { area.getX(), area.getY() + 1.0f, area.getWidth(), area.getHeight() }, keyCornerSize);

    if (isDown)
    {
        g.setColour (juce::Colour (pressedColour));
        // The pressed colour lies inside the key and leaves a rim of the fill colour. For a 10 by
        // 40 key at the origin the body covers x 0 to 10 and y 1 to 41, the overlay x 2 to 8 and y
        // 1 to 39.
        fillBottomRounded (g, { area.getX() + 2.0f, area.getY() + 1.0f, area.getWidth() - 4.0f, area.getHeight() - 2.0f }, pressedBlackKeyCornerSize);
    }
}

void TorvelMidiKeyboardComponent::drawUpDownButton (juce::Graphics& g, int w, int h, bool isMouseOver, bool isButtonPressed, bool movesOctavesUp)
{
    const auto width = static_cast<float> (w);
    const auto height = static_cast<float> (h);

    juce::Path button;
    // The bottom corners are round on both buttons; at the top, the up button rounds the left
    // corner and the down button the right one.
    button.addRoundedRectangle (1.0f, 0.0f, width, height - 1.0f, keyCornerSize, keyCornerSize, movesOctavesUp, ! movesOctavesUp, true, true);
    g.setColour (findColour (upDownButtonBackgroundColourId));
    g.fillPath (button);

    // The arrow is built pointing right and angles turn it clockwise, so pi points left, half pi
    // down and one and a half pi up.
    float angle = 0.0f;
    switch (getOrientation())
    {
        case horizontalKeyboard:
            angle = movesOctavesUp ? 0.0f : juce::MathConstants<float>::pi;
            break;
        case verticalKeyboardFacingLeft:
            angle = movesOctavesUp ? juce::MathConstants<float>::halfPi : 1.5f * juce::MathConstants<float>::pi;
            break;
        case verticalKeyboardFacingRight:
            angle = movesOctavesUp ? 1.5f * juce::MathConstants<float>::pi : juce::MathConstants<float>::halfPi;
            break;
        default:
            break;
    }

    juce::Path arrow;
    arrow.addTriangle (0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f);
    // Turns about the centre of the unit square, so the triangle stays in place before it is
    // scaled.
    arrow.applyTransform (juce::AffineTransform::rotation (angle, 0.5f, 0.5f));

    const float alpha = isButtonPressed ? 1.0f : (isMouseOver ? 0.6f : 0.4f);
    g.setColour (findColour (upDownButtonArrowColourId).withAlpha (alpha));
    // Fits the arrow with a one-pixel margin and keeps its proportions, so it is not stretched in
    // a button that is not square.
    g.fillPath (arrow, arrow.getTransformToScaleToFit (1.0f, 1.0f, width - 2.0f, height - 2.0f, true));
}
} // namespace torvel
