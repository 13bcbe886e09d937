#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The display's real pointer, moved and clicked by Debian's xdotool (through the X server's test
    extension), for tests that need a click to reach a window as a user's does: through the X
    server, with the live button state that goes with it. The test thread's messages are dispatched
    while xdotool runs and while waiting for the server. */
namespace realpointer
{
/** Runs xdotool with arguments (an argument list, no shell); true when it succeeded. The server
    has carried out xdotool's requests when it exits. Moves go without xdotool's --sync: it waits
    for the pointer to move, and when the pointer is already there, or the window moves it back, it
    waits for its timeout (15 s) instead. */
bool xdotool (juce::StringArray arguments);

/** The X window id of the window that holds component, as xdotool takes it after --window. */
juce::String windowIdOf (const juce::Component& component);

/** Moves the pointer to a point on the screen and waits until the server has it there. */
bool moveTo (juce::Point<int> screenPosition);

/** Presses and releases button (1 left, 3 right) where the pointer is, held for a moment as a
    hand would. */
bool click (int button);

/** Taps button where the pointer is, as a touchpad does: the press and the release go to the
    server together (XTest, one flush), and the server has sent both on before this returns, so
    the window handles the press with the button already up. */
bool tap (int button);

/** Presses or releases button where the pointer is (XTest, on a connection of its own); the
    server has sent the event on before this returns. Nothing of the test's thread runs meanwhile:
    the window handles the event only when the test next dispatches its messages. */
bool press (int button);
bool release (int button);

/** Waits until the window that holds component is mapped and viewable on the server, so that a
    pointer event over it reaches it. */
bool waitUntilViewable (juce::Component& component);

/** Waits until the server has the window that holds component where JUCE has put it on the
    screen: a moved window takes the pointer's events at its new place only then. */
bool waitUntilPlaced (juce::Component& component);

/** Dispatches messages for at least ms milliseconds: a popup menu takes a release as a choice only
    a quarter of a second after it opened. */
void pause (int ms);
} // namespace realpointer
