#pragma once

#include "TorvelButton.h"

namespace torvel
{
/** A round push button drawn with vector graphics: a rim, a shaded face (lit in the accent colour
    while on) and one of five icons. Everything else is TorvelButton's: the parameter binding, the
    lock badge and menu, the wheel. The base class gets two blank images of the drawn size, so that
    its sizing by naturalWidth, naturalHeight and imageScale holds; they are never drawn. Toggles
    on every normal press. Message thread. */
class TorvelCircularButton : public TorvelButton
{
public:
    enum Icon
    {
        powerIcon = 0,
        noteIcon = 1,
        curveIcon = 2,
        infoIcon = 3,
        playStopIcon = 4
    };

    TorvelCircularButton();

    /** A button bound to parameter (or none), at x, y, with the icon and the diameter in image
        pixels. */
    void setup (juce::RangedAudioParameter* parameterToUse, int x, int y, int iconToUse, int diameterToUse);
    /** A button without a parameter; listener (if not null) hears its clicks. */
    void setupImages (int x, int y, int iconToUse, juce::Button::Listener* listener, int diameterToUse);

    /** Stores the diameter (at least 18); the natural size is the next odd number from it. The
        bounds follow at the current position; with resizeNow the image scale is corrected too. */
    void setDiameter (int diameterToUse, bool resizeNow);
    /** Repaints only for a new icon. */
    void setIcon (int iconToUse);
    /** The accent of the lit face; clearButtonColour returns to the default accent. */
    void setButtonColour (juce::Colour colour);
    void clearButtonColour();

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** Strokes path with round ends and curved joints, in shadowColour 0.45 pixels lower first. */
    static void strokeWithShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, juce::Colour shadowColour, float thickness);

    /** Button diameter in image pixels. */
    int diameter = 20;
    /** One of Icon; any other value draws no icon. */
    int icon = powerIcon;
    /** The lit face's accent when hasButtonColour is set. */
    juce::Colour buttonColour { 0x00000000u };
    bool hasButtonColour = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvelCircularButton)
};
} // namespace torvel
