#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvel
{
/** Look-and-feel of every window and control of the product: a palette of dark 0xff202020 on light
    0xffd2d2d2 over LookAndFeel_V4, and the embedded Open Sans for the fonts it hands out. Each
    processor owns one; its editor installs it on itself and its windows hand it to their popup
    menus. It is never the process-wide default. Message thread (or the OpenGL render thread holding
    the message-thread lock); the fields are constant. */
class TorvelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    TorvelLookAndFeel();
    ~TorvelLookAndFeel() override;

    /** Amount by which a highlighted popup-menu item's colour is darkened. */
    const float menuHighlightDarkness = 0.06f;
    /** Alpha of the popup-menu background and item highlight; also the horizontal scale of a menu
        item's shortcut-key font. */
    const float menuAlpha = 1.0f;
    /** Vertical offset in pixels of a ticked menu item's tick dot. */
    const float menuTickOffsetY = 0.0f;

    /** Open Sans Regular and Bold from the embedded fonts: one typeface each per process, made on
        first use and kept until the library unloads. Any thread. */
    static juce::Typeface::Ptr regularTypeface();
    static juce::Typeface::Ptr boldTypeface();

    /** The family that a label's text needs for its first kana ("Hiragino Sans"), Hangul ("Apple SD
        Gothic Neo") or CJK ideograph ("PingFang SC"), whichever comes first; empty when the text
        has none of them. */
    static juce::String scriptFamilyFor (const juce::String& text);

    /** Open Sans (bold for a font whose style is exactly bold) for the default sans-serif family
        and for "TorvelKnob"; the base class's platform lookup for any other family. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;
    /** A label's font: by the script of its text (scriptFamilyFor), else bold Open Sans of height 27
        for a label named "pluginName", the label's own font for one named "ignoreFont", and
        otherwise this object's typeface for the label's font at the same height in points. */
    juce::Font getLabelFont (juce::Label& label) override;
    /** Regular Open Sans, height 16, extra kerning 0.01. */
    juce::Font getPopupMenuFont() override;
    /** Regular Open Sans, height 16, whatever the button's height. */
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    /** Regular Open Sans, height 14, extra kerning 0.01. */
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    /** The default sans-serif family (no typeface of its own), plain, height 14, extra kerning 0.01. */
    juce::Font getSliderPopupFont (juce::Slider& slider) override;
    /** Twice the scroll bar's smaller side. */
    int getMinimumScrollbarThumbSize (juce::ScrollBar& scrollBar) override;
    int getDefaultMenuBarHeight() override;
    int getPopupMenuBorderSize() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvelLookAndFeel)
};
} // namespace torvel
