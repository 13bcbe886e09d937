#pragma once

#include "MouseEvents.h"
#include "TestWindow.h"
#include "controls/TorvelMidiKeyboardComponent.h"

#include <vector>

namespace controlstest
{
/** One note-on or note-off as the key state reported it. */
struct NoteEvent
{
    bool isOn;
    int channel;
    int note;
    float velocity;

    bool operator== (const NoteEvent& other) const
    {
        return isOn == other.isOn && channel == other.channel && note == other.note && std::abs (velocity - other.velocity) < 1.0e-6f;
    }
};

inline std::ostream& operator<< (std::ostream& stream, const NoteEvent& event)
{
    return stream << (event.isOn ? "on " : "off ") << event.channel << "/" << event.note << " @" << event.velocity;
}

/** Records what reaches a key state, in order. */
struct NoteRecorder : juce::MidiKeyboardState::Listener
{
    explicit NoteRecorder (juce::MidiKeyboardState& state)
        : keyState (state)
    {
        keyState.addListener (this);
    }
    ~NoteRecorder() override { keyState.removeListener (this); }

    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override { events.push_back ({ true, channel, note, velocity }); }
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override { events.push_back ({ false, channel, note, velocity }); }

    juce::MidiKeyboardState& keyState;
    std::vector<NoteEvent> events;
};

/** The keyboard with the plug-in window's settings (42-pixel keys from note 36, 14-pixel scroll
    buttons, black keys 0.6 long, 862 by 168), and the per-pointer entry open to the tests. */
class TestKeyboard : public torvel::TorvelMidiKeyboardComponent
{
public:
    explicit TestKeyboard (juce::MidiKeyboardState& keyState)
        : torvel::TorvelMidiKeyboardComponent (keyState, horizontalKeyboard)
    {
        setKeyWidth (42.0f);
        setScrollButtonWidth (14);
        setBounds (37, 456, 862, 168);
        setBlackNoteLengthProportion (0.6f);
        setLowestVisibleKey (36);
        setVisible (true);
    }

    using torvel::TorvelMidiKeyboardComponent::updateNoteUnderMouse;

    /** A point on note's key below the black keys (white keys) or halfway along it (black keys). */
    juce::Point<float> pointOn (int note, float alongKey = 0.8f) const
    {
        const auto key = getRectangleForKey (note);
        return { key.getCentreX(), key.getY() + key.getHeight() * alongKey };
    }
};

} // namespace controlstest
