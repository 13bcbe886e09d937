#pragma once

#include "../controls/TorvelKnob.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The change gestures that the knob drags of one window have begun and not ended yet, so that
    every gesture the window begins also ends: when the drag ends as usual, when it loses the mouse
    (the knob no longer shows, as when the host hides the editor, or no button is held any more,
    as when the pointer's grab went elsewhere and the release with it), when the knob goes, and at
    the latest when the window goes. A drag's start and end from the framework slider pass through
    here; a second start without an end begins nothing, an end without a gesture ends nothing.
    Message thread. */
class WindowGestures
{
public:
    WindowGestures() = default;
    /** Ends every gesture still open. */
    ~WindowGestures();

    WindowGestures (const WindowGestures&) = delete;
    WindowGestures& operator= (const WindowGestures&) = delete;

    /** A drag on knob started: its parameter's gesture begins. */
    void dragStarted (torvel::TorvelKnob& knob);
    /** A drag on knob ended: the gesture it began ends. */
    void dragEnded (torvel::TorvelKnob& knob);

    /** Ends the drags that lost the mouse, and the gestures of knobs that are gone. Polled. */
    void endLostDrags();
    /** Ends every open gesture; the knobs' drags are left to them. */
    void endAll();

    bool isAnyOpen() const noexcept { return ! open.empty(); }

private:
    struct Open
    {
        juce::Component::SafePointer<torvel::TorvelKnob> knob;
        torvel::TorvelKnob* source = nullptr; // identifies the knob once the safe pointer is cleared
        juce::RangedAudioParameter* parameter = nullptr;
    };

    /** Ends the gesture of entry i and forgets it. */
    void endAt (size_t i);

    std::vector<Open> open;
};
