#pragma once

#include "PresetBrowserHoverButton.h"

namespace torvel
{
/** A small square button of the preset library that draws a vector icon instead of an image, so
    that it follows the browser's light and dark colour schemes: a rounded hover fill while the
    pointer is over it or it is held down, and the icon of its kind in the icon colour (the pressed
    icon colour while held down). The owner sets the colours and wires the click; the button's name
    is also its text. Message thread. */
class PresetBrowserIconButton final : public PresetBrowserHoverButton
{
public:
    /** The icon kinds; any other value draws no icon, only the hover fill. */
    enum IconKind
    {
        plusIcon = 0,
        minusIcon = 1,
        moveIcon = 2,   // tray with an arrow pointing right
        importIcon = 3, // tray with an arrow pointing down into it
        exportIcon = 4, // tray with an arrow pointing up out of it
        deleteIcon = 5, // bin
        folderIcon = 6,
        darkModeIcon = 7, // moon while the toggle state is off, sun while it is on
    };

    PresetBrowserIconButton (const juce::String& buttonName, int kind);

    int iconKind = plusIcon;

private:
    void paintIcon (juce::Graphics& g, juce::Rectangle<float> area) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowserIconButton)
};
} // namespace torvel
