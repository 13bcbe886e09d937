#pragma once

#include "ControlCommandState.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace torvel
{
/** The image button of every window: one image while off, another while on, optionally bound to
    a processor parameter (usually on/off) that it never writes on a click: the owning window is
    its juce::Button::Listener and writes the parameter from the toggle state, and polls the value
    back with updateFromParameter.

    A bound button carries the lock badge (a padlock over its top left corner, a sibling in the
    parent) and the parameter-lock and MIDI-learn context menu (ControlMenu), opened by a right
    click or Ctrl-click (a left click with leftHandedMouse); the commands reach the window as
    action messages (ControlMessage). The wheel turns it on (up or left) and off (down or right);
    Return does nothing. A plain button (setupImages) does not toggle: it lights from the press
    until 80 ms after the release. The skin images are imageScale times the size at which the
    button is laid out, so that they stay sharp on a scaled display. Message thread. */
class TorvelButton : public juce::ImageButton, public juce::ActionBroadcaster, public juce::Timer
{
public:
    TorvelButton();
    ~TorvelButton() override;

    /** A button that toggles on click, bound to parameter when it is not null (which also turns
        the lock feature on and places the badge); at x, y with the normal image's size divided by
        imageScale. Call after adding the button to its parent. */
    void setup (juce::RangedAudioParameter* parameterToUse, const juce::Image& normal, const juce::Image& down, int x, int y);

    /** A plain button without a parameter that lights while pressed; listener (if not null) hears
        its clicks. Sized to the normal image. */
    void setupImages (const juce::Image& normal, const juce::Image& down, int x, int y, juce::Button::Listener* listener);

    /** Registers the window as the click listener and as the receiver of the action messages;
        either may be null. */
    void addListeners (juce::Button::Listener* buttonListener, juce::ActionListener* actionListener);

    /** The toggle state from the parameter (on above 0.5), without notification. */
    void updateFromParameter();

    /** Rebuilds controlMenu from the command state. */
    void updateControlMenu();
    /** Acts on a menu item id (ControlMenuId) and sends its message; 0 or another id does
        nothing. */
    void popupMenuCallback (int result);
    /** With the lock feature on: stores the flag and shows or hides the badge. */
    void setLocked (bool shouldBeLocked);
    /** The window's back channel: the controller bound to the parameter, -1 for none. */
    void setLearnedCC (int controller);

    /** The image shown now: the down image while on, the normal image otherwise. */
    juce::Image getShownImage() const;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void visibilityChanged() override;
    void lookAndFeelChanged() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void timerCallback() override;

    /** Image pixels per layout pixel, 1 .. 3 (anything else counts as 1); 2 for the 2x skin. */
    int imageScale = 1;
    /** Size of the normal image in its own pixels. */
    int naturalWidth = 1;
    int naturalHeight = 1;
    /** The lock and learn state that the window reads and writes. */
    ControlCommandState commands;
    /** A press writes 1 to the parameter, and 0 follows 100 ms after the release. */
    bool momentaryParameter = false;
    /** The 13 by 13 padlock shown over a locked button. */
    juce::ImageComponent lockBadge;
    /** The 64 by 64 padlock that the badge draws scaled down. */
    juce::Image badgeImage;
    /** The context menu, rebuilt before each showing. */
    juce::PopupMenu controlMenu;
    /** Non-zero: the menu opens against the parent's parent (the pedal buttons). */
    int menuOnGrandparent = 0;
    /** Swaps the left and right mouse buttons for this button. */
    bool leftHandedMouse = false;
    /** The bound parameter, not owned (it outlives the button); null for none. */
    juce::RangedAudioParameter* parameter = nullptr;

private:
    void setButtonImages (const juce::Image& normal, const juce::Image& down);
    /** Bounds at x, y with the natural size divided by the (corrected) image scale. */
    void setBoundsFromNaturalSize (int x, int y);
    void writeParameter (float value);
    static void menuFinished (int result, TorvelButton* button);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvelButton)
};
} // namespace torvel
