#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvel
{
/** Look-and-feel of every window and control of the product: a palette of dark 0xff202020 on light
    0xffd2d2d2 over LookAndFeel_V4, and the embedded Open Sans for the fonts it hands out. Each
    processor owns one; its editor installs it on itself and its windows hand it to their popup
    menus. It is never the process-wide default (EmbeddedFontsLookAndFeel is, with the same
    typefaces). Message thread (or the OpenGL render thread holding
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

    /** The family that a label's text would need for its first kana ("Hiragino Sans"), Hangul
        ("Apple SD Gothic Neo") or CJK ideograph ("PingFang SC"), whichever comes first; empty when
        the text has none of them. Such a label keeps its own height, scale and kerning
        (getLabelFont). */
    static juce::String scriptFamilyFor (const juce::String& text);

    /** Open Sans, bold for a font whose style is exactly bold, for every family: the default
        sans-serif one, "TorvelKnob" (the knobs' own name) and any other. No family is looked up
        among the system's fonts; a character Open Sans lacks is drawn by an installed font that
        maps it (EmbeddedTypefaces). */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;
    /** A label's font: for a text with East Asian characters (scriptFamilyFor) this object's
        typeface at the label's own height, scale and kerning, else bold Open Sans of height 27 for
        a label named "pluginName", the label's own font for one named "ignoreFont", and otherwise
        this object's typeface for the label's font at the same height in points. */
    juce::Font getLabelFont (juce::Label& label) override;
    /** Regular Open Sans, height 16, extra kerning 0.01. */
    juce::Font getPopupMenuFont() override;
    /** Regular Open Sans, height 16, whatever the button's height. */
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    /** Regular Open Sans, height 14, extra kerning 0.01. */
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    /** The default sans-serif family (no typeface of its own), plain, height 14, extra kerning 0.01. */
    juce::Font getSliderPopupFont (juce::Slider& slider) override;
    /** The framework's alert fonts (message 15, title 16.5 bold, buttons 12) in Open Sans at the
        system's sans size, as they were drawn in that font (EmbeddedTypefaces::atSansSize). */
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    /** Twice the scroll bar's smaller side. */
    int getMinimumScrollbarThumbSize (juce::ScrollBar& scrollBar) override;
    int getDefaultMenuBarHeight() override;
    int getPopupMenuBorderSize() override;

    // Drawing and layout of the standard widgets (TorvelLookAndFeelDrawing.cpp).

    /** A rounded outline of 6 pixels' radius (square where the button is connected), filled with
        the given colour at 90 % of its alpha (50 % when disabled), darker when highlighted; the
        outline in this object's textColourOffId, darker when down. Nothing for a button of a side
        of 1 pixel or less. */
    void drawButtonBackground (juce::Graphics& g,
                               juce::Button& button,
                               const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;
    /** The text on one line, centred, in the button's textColourOnId whatever its toggle state. */
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    /** A round tick box at the left, then the text in regular Open Sans 16, left-aligned. */
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    /** A radio-style circle of 0.7 w, with a dot inside when ticked. */
    void drawTickBox (juce::Graphics& g,
                      juce::Component& component,
                      float x,
                      float y,
                      float w,
                      float h,
                      bool ticked,
                      bool isEnabled,
                      bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;
    /** Light grey with a rounded, faint outline. */
    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    /** A separator line, or an item: rounded highlight, icon or tick dot in a square column at the
        left, text, sub-menu arrow and shortcut text; inactive items at 30 % opacity. */
    void drawPopupMenuItem (juce::Graphics& g,
                            const juce::Rectangle<int>& area,
                            bool isSeparator,
                            bool isActive,
                            bool isHighlighted,
                            bool isTicked,
                            bool hasSubMenu,
                            const juce::String& text,
                            const juce::String& shortcutKeyText,
                            const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    /** The name in bold Open Sans 16, bottom-left in the upper four fifths of the area. */
    void drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& sectionName) override;
    /** Nothing: scrolling menus show no arrows. */
    void drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow) override;
    /** The parent of the menu's target component, so that a control's menu opens inside the
        window; the options' parent component when the target has no parent or there is none. */
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options& options) override;
    /** Nothing: a combo box shows only its text. */
    void drawComboBox (juce::Graphics& g,
                       int width,
                       int height,
                       bool isButtonDown,
                       int buttonX,
                       int buttonY,
                       int buttonW,
                       int buttonH,
                       juce::ComboBox& box) override;
    /** The label over the box's full width (no arrow), in the combo-box font. */
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    /** A one-column menu at least as wide as the box, items as high as the label; no item is
        marked or scrolled to. */
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override;
    /** The tip's balanced layout (at most 400 pixels wide) with a margin, beside the point on the
        side facing the centre of parentArea, kept inside parentArea. Screen pixels. */
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int> parentArea) override;
    /** A light rounded box with an outline and the tip's text centred in it. */
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;
    /** The embedded corner icon stretched over the resizer, light grey under the mouse and faint
        otherwise (drawCornerIcon). */
    void drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    /** Nothing. */
    void drawResizableFrame (juce::Graphics& g, int w, int h, const juce::BorderSize<int>& border) override;

    /** Draws the icon that svgData holds (its black recoloured light grey, at alpha 0.3 unless the
        mouse is over it) stretched into a w by h resizer less a 2-pixel margin; nothing when the
        data does not parse as a drawable. A new drawable on every call. */
    static void drawCornerIcon (juce::Graphics& g, const void* svgData, size_t svgSize, int w, int h, bool isMouseOver);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvelLookAndFeel)
};
} // namespace torvel
