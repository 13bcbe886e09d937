#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <atomic>
#include <functional>

namespace torvel
{
/** The piano keyboard along the bottom of the instrument's panel page. It plays into the
    processor's key state (the processor merges those notes into its blocks and reports the host's
    notes back into the same state), shows the notes sounding on the channels it displays, and plays
    with the mouse (glissando; several pointers; the press position sets the velocity) and with the
    computer keys "awsedftgyhujkolp;" while it has the keyboard focus.

    Notes it holds stay on when it loses the focus; it releases every one of them when it is
    destroyed, so closing the window leaves nothing sounding. Pointer sources beyond its 32 finger
    slots are ignored. Message thread, except handleNoteOn/Off (any thread: one atomic store). */
class TorvelMidiKeyboardComponent : public juce::KeyboardComponentBase, public juce::MidiKeyboardState::Listener, public juce::Timer
{
public:
    TorvelMidiKeyboardComponent (juce::MidiKeyboardState& state, Orientation keyboardOrientation);
    ~TorvelMidiKeyboardComponent() override;

    /** Velocity (0 to 1) of computer-key notes, and the factor for mouse notes; with
        useMousePosition the press position along the key sets a mouse note's velocity. */
    void setVelocity (float velocity, bool useMousePosition);
    /** Channel (1 to 16) the keyboard plays on; releases the keys in use when it changes. */
    void setMidiChannel (int channel);
    int getMidiChannel() const noexcept { return midiChannel; }
    /** Channels whose notes are shown (bit 0 = channel 1); redrawn at the next tick. */
    void setMidiChannelsToDisplay (int mask);

    /** Maps key to the note offset from the C of the key-map octave (replacing that offset's keys). */
    void setKeyPressForNote (const juce::KeyPress& key, int offset);
    void removeKeyPressForNote (int offset);
    void clearKeyMappings();
    /** Octave of the computer-key map: offset 0 plays note 12 x octave. */
    void setKeyPressBaseOctave (int octave);

    /** Sends note-off for every note held by a computer key or a pointer. */
    void resetAnyKeysInUse();

    /** Runs at the start of every display tick (20 Hz) before the key state is read: the owner
        hands the host's latest notes to the key state here. Empty by default. */
    std::function<void()> onDisplayTick;

    /** Number of pointer sources (mouse and touch indices) the keyboard follows. */
    static constexpr int numFingerSlots = 32;

    static constexpr juce::uint32 backgroundColour = 0xff2c2c2d;
    static constexpr juce::uint32 whiteKeyColour = 0xffeeede2;
    static constexpr juce::uint32 pressedColour = 0xffffa500;

    // juce::Component
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    void focusLost (FocusChangeType cause) override;
    void resized() override;
    void colourChanged() override;

    // juce::KeyboardComponentBase
    void drawKeyboardBackground (juce::Graphics& g, juce::Rectangle<float> area) override;
    void drawWhiteKey (int note, juce::Graphics& g, juce::Rectangle<float> area) override;
    void drawBlackKey (int note, juce::Graphics& g, juce::Rectangle<float> area) override;
    void drawUpDownButton (juce::Graphics& g, int w, int h, bool isMouseOver, bool isButtonPressed, bool movesOctavesUp) override;

    virtual void drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver, juce::Colour lineColour, juce::Colour textColour);
    virtual void drawBlackNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver, juce::Colour noteFillColour);
    virtual bool mouseDownOnKey (int note, const juce::MouseEvent& e);
    virtual bool mouseDraggedToKey (int note, const juce::MouseEvent& e);
    virtual void mouseUpOnKey (int note, const juce::MouseEvent& e);
    /** "C1" for note 36 with the middle C in octave 3: only C keys are labelled. */
    virtual juce::String getWhiteNoteText (int note);

    void timerCallback() override;
    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override;

protected:
    /** Hover and press of pointer source finger at position (relative to the keyboard): a press
        moving onto another key releases the old one and plays the new one (glissando); a note two
        pointers hold sounds until both let go. A finger outside 0 .. numFingerSlots - 1 is ignored. */
    void updateNoteUnderMouse (juce::Point<float> position, bool isDown, int finger);
    void updateNoteUnderMouse (const juce::MouseEvent& e, bool isDown);

private:
    /** The black top line; it takes the presses on the top pixel row. */
    class BlackLine : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    };

    void releaseFinger (int finger, float velocity);
    bool isHeldByAFinger (int note) const;
    void repaintNote (int note);

    juce::MidiKeyboardState& state;
    int midiChannel = 1;
    int midiInChannelMask = 0xffff;
    int keyMappingOctave = 6;
    float velocity = 1.0f;
    bool useMousePositionForVelocity = true;
    std::array<int, numFingerSlots> mouseOverNotes;
    std::array<int, numFingerSlots> mouseDownNotes;
    juce::Array<juce::KeyPress> keyPresses;
    juce::Array<int> keyPressNotes;
    juce::BigInteger keysPressed;
    juce::BigInteger keysCurrentlyDrawnDown;
    std::atomic<bool> noPendingUpdates { true };
    BlackLine blackLine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvelMidiKeyboardComponent)
};
} // namespace torvel
