#pragma once

#include "TorvelButton.h"

namespace torvel
{
/** A pill-shaped slide switch drawn with vector graphics: a track with a lip under it and a round
    thumb at the left while off, at the right while on. Everything else is TorvelButton's: the
    parameter binding, the lock badge and menu, the wheel. The base class gets two blank images of
    the drawn size, so that its sizing by naturalWidth, naturalHeight and imageScale holds; they are
    never drawn. Toggles on every normal press. Message thread. */
class TorvelSwitch : public TorvelButton
{
public:
    TorvelSwitch();

    /** A switch bound to parameter (or none), at x, y, drawn width by height image pixels. */
    void setup (juce::RangedAudioParameter* parameterToUse, int x, int y, int width, int height);
    /** A switch without a parameter; listener (if not null) hears its clicks. */
    void setupImages (int x, int y, juce::Button::Listener* listener, int width, int height);

    /** The drawn size in image pixels, each at least 12. With resizeNow the image scale is
        corrected and the bounds follow; otherwise the bounds follow only when they are not empty. */
    void setSwitchSize (int width, int height, bool resizeNow);

    /** The thumb's colours and the track's; the outer track keeps its colour. */
    void setColours (juce::Colour thumbOff, juce::Colour thumbOn, juce::Colour track);
    void setThumbOffColour (juce::Colour colour);
    void setThumbOnColour (juce::Colour colour);
    void setTrackColour (juce::Colour colour);
    void setOuterTrackColour (juce::Colour colour);
    void setLipVisible (bool shouldBeVisible);

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** Drawn size in image pixels. */
    int switchWidth = 38;
    int switchHeight = 21;
    juce::Colour thumbOffColour { 0xffc7bcabu };
    juce::Colour thumbOnColour { 0xff8f9f6eu };
    /** The inner track and, brightened, its lip. */
    juce::Colour trackColour { 0xff181914u };
    /** The outer track and the ring around the thumb. */
    juce::Colour outerTrackColour { 0xff050505u };
    /** Draws a lighter lip under the track. */
    bool lipVisible = true;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvelSwitch)
};
} // namespace torvel
