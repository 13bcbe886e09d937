/*
 * Fills in the palette and supplies the fonts and menu measures that the widgets ask for. The
 * constructor writes the colours once, and the drawing methods of the class read them back through
 * findColour. Most fonts are built here from the embedded regular or bold typeface at a fixed
 * height, while a label's font is chosen from its text and name by rules tried in order.
 */
#include "TorvelLookAndFeel.h"

#include "EmbeddedTypefaces.h"

namespace torvel
{
namespace
{
// The constructor derives most palette entries from these by darkening, brightening or changing
// the alpha, so editing one shifts a whole group of widgets.
const juce::Colour dark (0xff202020);
const juce::Colour light (0xffd2d2d2);
const juce::Colour slate (0xff35495e);
const juce::Colour nearBlack (0xff18191a);

/** The window's product-name label, drawn in bold Open Sans of its own height. */
const char* const pluginNameLabel = "pluginName";
constexpr float pluginNameHeight = 27.0f;
/** A label named so keeps the font it was given. */
const char* const ignoreFontLabel = "ignoreFont";

constexpr float menuFontHeight = 16.0f;
constexpr float comboBoxFontHeight = 14.0f;
constexpr float sliderPopupFontHeight = 14.0f;
constexpr float slightKerning = 0.01f;
constexpr float alertMessageFontHeight = 15.0f;
/** The framework's title: its message font a tenth larger, bold. */
constexpr float alertTitleFontHeight = 16.5f;
constexpr float alertFontHeight = 12.0f;
constexpr int menuBarHeight = 24;
constexpr int menuBorderSize = 2;

juce::Font fontOf (const juce::Typeface::Ptr& typeface, float height)
{
    return juce::Font (typeface).withHeight (height);
}

bool isIn (juce::juce_wchar c, juce::juce_wchar first, juce::juce_wchar last)
{
    return c >= first && c <= last;
}
} // namespace

TorvelLookAndFeel::TorvelLookAndFeel()
{
    // Covers the framework's ready-made message boxes; an AlertWindow built directly still uses
    // the alert fonts below.
    setUsingNativeAlertWindows (true);

    const juce::Colour transparent (0x00000000);
    const juce::Colour black (0xff000000);

    // Transparent so that the menu window is not opaque and its rounded corners can show;
    // drawPopupMenuBackground fills with highlightedBackgroundColourId instead.
    setColour (juce::PopupMenu::backgroundColourId, transparent);
    setColour (juce::PopupMenu::textColourId, dark);
    // Used twice: as the fill of the whole menu and, slightly darkened, as the highlight behind an
    // item.
    setColour (juce::PopupMenu::highlightedBackgroundColourId, light);
    setColour (juce::PopupMenu::highlightedTextColourId, dark.darker (0.5f));
    setColour (juce::PopupMenu::headerTextColourId, dark);
    setColour (juce::Label::textColourId, dark);
    setColour (juce::Label::textWhenEditingColourId, dark);
    setColour (juce::ComboBox::textColourId, light);
    setColour (juce::ComboBox::arrowColourId, light);
    setColour (juce::BubbleComponent::backgroundColourId, light.withAlpha (0.95f));
    setColour (juce::BubbleComponent::outlineColourId, light.darker (0.4f).withAlpha (0.45f));
    setColour (juce::TooltipWindow::backgroundColourId, light);
    setColour (juce::TooltipWindow::textColourId, dark);
    setColour (juce::TextButton::buttonColourId, light.withAlpha (0.5f));
    setColour (juce::TextButton::buttonOnColourId, dark.brighter (0.14f));
    setColour (juce::TextButton::textColourOffId, black);
    setColour (juce::TextButton::textColourOnId, dark);
    setColour (juce::ToggleButton::textColourId, dark);
    setColour (juce::ToggleButton::tickColourId, dark);
    // Background and outlines are transparent, so an editor shows just its text over whatever lies
    // behind it.
    setColour (juce::TextEditor::backgroundColourId, transparent);
    setColour (juce::TextEditor::textColourId, dark);
    setColour (juce::TextEditor::outlineColourId, transparent);
    // drawToggleButton uses this colour for its focus rectangle too, which therefore stays
    // invisible unless the button sets its own.
    setColour (juce::TextEditor::focusedOutlineColourId, transparent);
    setColour (juce::TextEditor::highlightColourId, light.darker (0.3f));
    setColour (juce::TextEditor::highlightedTextColourId, dark.darker (0.3f));
    setColour (juce::CaretComponent::caretColourId, dark.brighter (0.3f));
    setColour (juce::ScrollBar::thumbColourId, light.darker (0.3f));
    setColour (juce::ListBox::backgroundColourId, transparent);
    setColour (juce::ListBox::textColourId, dark);
    setColour (juce::Slider::thumbColourId, slate.brighter (0.5f));
    setColour (juce::Slider::trackColourId, slate);
    setColour (juce::Slider::backgroundColourId, nearBlack);
}

TorvelLookAndFeel::~TorvelLookAndFeel() = default;

juce::Typeface::Ptr TorvelLookAndFeel::regularTypeface()
{
    return EmbeddedTypefaces::getInstance()->regular;
}

juce::Typeface::Ptr TorvelLookAndFeel::boldTypeface()
{
    return EmbeddedTypefaces::getInstance()->bold;
}

// Scans whole code points and stops at the first match, so a text that begins with an ideograph
// and goes on in kana gives "PingFang SC". Half-width katakana such as 0xff66 lie outside these
// ranges and do not count.
juce::String TorvelLookAndFeel::scriptFamilyFor (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (isIn (c, 0x3040, 0x30ff) || isIn (c, 0x31f0, 0x31ff))
            return "Hiragino Sans";
        if (isIn (c, 0x1100, 0x11ff) || isIn (c, 0x3130, 0x318f) || isIn (c, 0xac00, 0xd7af))
            return "Apple SD Gothic Neo";
        // The last range lies above 0xffff, which works because getAndAdvance returns full 32-bit
        // characters, not UTF-16 halves.
        if (isIn (c, 0x3400, 0x4dbf) || isIn (c, 0x4e00, 0x9fff) || isIn (c, 0xf900, 0xfaff) || isIn (c, 0x20000, 0x323af))
            return "PingFang SC";
    }
    return {};
}

juce::Typeface::Ptr TorvelLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Every family, the default sans-serif one, "TorvelKnob" and any other alike: no font is
    // looked up among the system's (EmbeddedFontsLookAndFeel says why).
    return EmbeddedTypefaces::typefaceFor (font);
}

// The script test comes first and so wins over both special names: a label named "ignoreFont" with
// Hangul text still gets the substituted typeface.
juce::Font TorvelLookAndFeel::getLabelFont (juce::Label& label)
{
    const auto own = label.getFont();

    const auto family = scriptFamilyFor (label.getText (false));
    if (family.isNotEmpty())
    {
        // Open Sans too, which has none of these scripts: their characters are drawn by the
        // installed font that fontconfig finds for them (its empty box where none has them).
        const auto typeface = getTypefaceForFont (juce::Font (family, own.getHeight(), own.getStyleFlags()));
        // A font made from a typeface starts with default measures, so height, scale and kerning
        // are copied back from the label's font.
        return juce::Font (typeface)
            .withHeight (own.getHeight())
            .withHorizontalScale (own.getHorizontalScale())
            .withExtraKerningFactor (own.getExtraKerningFactor());
    }

    // The label's own height is ignored here; changing it on the label has no effect.
    if (label.getName() == pluginNameLabel)
        return fontOf (boldTypeface(), pluginNameHeight).withExtraKerningFactor (slightKerning);

    if (label.getName() == ignoreFontLabel)
        return own;

    // Matched in points, because the ratio of points to height differs between typefaces.
    // Horizontal scale and kerning are not carried over in this branch.
    return juce::Font (getTypefaceForFont (own)).withPointHeight (own.getHeightInPoints());
}

juce::Font TorvelLookAndFeel::getPopupMenuFont()
{
    return fontOf (regularTypeface(), menuFontHeight).withExtraKerningFactor (slightKerning);
}

juce::Font TorvelLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return fontOf (regularTypeface(), menuFontHeight);
}

juce::Font TorvelLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return fontOf (regularTypeface(), comboBoxFontHeight).withExtraKerningFactor (slightKerning);
}

juce::Font TorvelLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    // Names no typeface, unlike the menu and combo box fonts, so one is resolved for it when it is
    // used.
    return juce::Font (sliderPopupFontHeight, juce::Font::plain).withExtraKerningFactor (slightKerning);
}

juce::Font TorvelLookAndFeel::getAlertWindowTitleFont()
{
    return EmbeddedTypefaces::atSansSize (alertTitleFontHeight, true);
}

juce::Font TorvelLookAndFeel::getAlertWindowMessageFont()
{
    return EmbeddedTypefaces::atSansSize (alertMessageFontHeight);
}

juce::Font TorvelLookAndFeel::getAlertWindowFont()
{
    return EmbeddedTypefaces::atSansSize (alertFontHeight);
}

int TorvelLookAndFeel::getMinimumScrollbarThumbSize (juce::ScrollBar& scrollBar)
{
    // Taking the smaller side serves both orientations: a bar of 10 by 200 pixels or of 200 by 10
    // gives 20.
    return 2 * juce::jmin (scrollBar.getWidth(), scrollBar.getHeight());
}

int TorvelLookAndFeel::getDefaultMenuBarHeight()
{
    return menuBarHeight;
}

int TorvelLookAndFeel::getPopupMenuBorderSize()
{
    return menuBorderSize;
}
} // namespace torvel
