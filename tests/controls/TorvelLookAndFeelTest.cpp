// The look-and-feel's palette and the fonts it hands out.
#include "controls/TorvelLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
// Checks the values the look-and-feel hands out, colours, fonts and a few sizes, without painting
// anything. Fonts are mostly compared by typeface pointer, which works because the regular and
// bold typefaces are each created once and then shared. The font tests build on each other: first
// the two typefaces, then the choice between them by style, then the fonts for single widgets, and
// last the labels, where text, component name and family all have a say. Labels and other
// components are only passed as arguments, so none of them needs the look-and-feel set on it.
class TorvelLookAndFeelTest : public testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    torvel::TorvelLookAndFeel lookAndFeel;
};

/** A label with the given component name, text and font. */
std::unique_ptr<juce::Label> makeLabel (const juce::String& name, const juce::String& text, const juce::Font& font)
{
    auto label = std::make_unique<juce::Label> (name, text);
    label->setFont (font);
    return label;
}
} // namespace

TEST_F (TorvelLookAndFeelTest, SetsThePaletteOnTopOfTheDefaultScheme)
{
    // The whole ARGB value is compared, so alpha counts as well. Entries of 0x00000000 are fully
    // transparent, which leaves what is behind them visible, and 0x80 makes the button fill half
    // transparent.
    struct Case
    {
        int colourId;
        juce::uint32 argb;
    } const palette[] = {
        { juce::PopupMenu::backgroundColourId, 0x00000000 },
        { juce::PopupMenu::textColourId, 0xff202020 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xffd2d2d2 },
        { juce::PopupMenu::highlightedTextColourId, 0xff151515 },
        { juce::PopupMenu::headerTextColourId, 0xff202020 },
        { juce::Label::textColourId, 0xff202020 },
        { juce::Label::textWhenEditingColourId, 0xff202020 },
        { juce::ComboBox::textColourId, 0xffd2d2d2 },
        { juce::ComboBox::arrowColourId, 0xffd2d2d2 },
        { juce::BubbleComponent::backgroundColourId, 0xf2d2d2d2 },
        { juce::BubbleComponent::outlineColourId, 0x73969696 },
        { juce::TooltipWindow::backgroundColourId, 0xffd2d2d2 },
        { juce::TooltipWindow::textColourId, 0xff202020 },
        { juce::TextButton::buttonColourId, 0x80d2d2d2 },
        { juce::TextButton::buttonOnColourId, 0xff3b3b3b },
        { juce::TextButton::textColourOffId, 0xff000000 },
        { juce::TextButton::textColourOnId, 0xff202020 },
        { juce::ToggleButton::textColourId, 0xff202020 },
        { juce::ToggleButton::tickColourId, 0xff202020 },
        { juce::TextEditor::backgroundColourId, 0x00000000 },
        { juce::TextEditor::textColourId, 0xff202020 },
        { juce::TextEditor::outlineColourId, 0x00000000 },
        { juce::TextEditor::focusedOutlineColourId, 0x00000000 },
        { juce::TextEditor::highlightColourId, 0xffa1a1a1 },
        { juce::TextEditor::highlightedTextColourId, 0xff181818 },
        { juce::CaretComponent::caretColourId, 0xff535353 },
        { juce::ScrollBar::thumbColourId, 0xffa1a1a1 },
        { juce::ListBox::backgroundColourId, 0x00000000 },
        { juce::ListBox::textColourId, 0xff202020 },
        { juce::Slider::thumbColourId, 0xff788593 },
        { juce::Slider::trackColourId, 0xff35495e },
        { juce::Slider::backgroundColourId, 0xff18191a },
    };
    for (const auto& c : palette)
        EXPECT_EQ (lookAndFeel.findColour (c.colourId).getARGB(), c.argb) << std::hex << "colour id 0x" << c.colourId;

    // Everything else is the base class's.
    const juce::LookAndFeel_V4 base;
    // The casts are needed because each JUCE class declares its colour ids in an enum of its own,
    // while the braced list must have a single element type.
    for (int id : { static_cast<int> (juce::ResizableWindow::backgroundColourId), static_cast<int> (juce::Slider::textBoxTextColourId), static_cast<int> (juce::AlertWindow::backgroundColourId) })
        EXPECT_EQ (lookAndFeel.findColour (id), base.findColour (id)) << std::hex << id;

    // These are the starting values of public fields that other code can change, so they hold only
    // for a newly built look-and-feel.
    EXPECT_FLOAT_EQ (lookAndFeel.menuHighlightDarkness, 0.06f);
    EXPECT_FLOAT_EQ (lookAndFeel.menuAlpha, 1.0f);
    EXPECT_FLOAT_EQ (lookAndFeel.menuTickOffsetY, 0.0f);
}

TEST_F (TorvelLookAndFeelTest, TheTwoTypefacesAreEmbeddedOpenSansMadeOncePerProcess)
{
    const auto regular = torvel::TorvelLookAndFeel::regularTypeface();
    const auto bold = torvel::TorvelLookAndFeel::boldTypeface();
    ASSERT_NE (regular, nullptr);
    ASSERT_NE (bold, nullptr);
    // Both typefaces report the same family name, so only the style tells them apart.
    EXPECT_EQ (regular->getName(), "Open Sans");
    EXPECT_EQ (bold->getName(), "Open Sans");
    EXPECT_EQ (bold->getStyle(), "Bold");
    // Compares pointers, not contents: a second call has to return the same object, not an equal
    // copy.
    EXPECT_EQ (regular, torvel::TorvelLookAndFeel::regularTypeface());

    // A second look-and-feel shares the typeface instead of loading its own.
    const torvel::TorvelLookAndFeel other;
    EXPECT_EQ (other.regularTypeface(), regular);
}

TEST_F (TorvelLookAndFeelTest, TypefaceChoiceByFamilyAndStyle)
{
    const auto regular = torvel::TorvelLookAndFeel::regularTypeface();
    const auto bold = torvel::TorvelLookAndFeel::boldTypeface();

    // Bold is chosen only when the style is exactly bold. The styles are bit flags, so bold with
    // italic or with underline is a different value and falls back to regular. Testing just the
    // bold bit would break those rows. The family has no influence on the result.
    struct Case
    {
        juce::String family;
        int style;
        // A plain pointer is enough, since regular and bold above hold references for as long as
        // the table is used.
        juce::Typeface* expected;
    } const cases[] = {
        { juce::Font::getDefaultSansSerifFontName(), juce::Font::plain, regular.get() },
        { juce::Font::getDefaultSansSerifFontName(), juce::Font::bold, bold.get() },
        { juce::Font::getDefaultSansSerifFontName(), juce::Font::bold | juce::Font::italic, regular.get() },
        { juce::Font::getDefaultSansSerifFontName(), juce::Font::bold | juce::Font::underlined, regular.get() },
        { juce::Font::getDefaultSansSerifFontName(), juce::Font::italic, regular.get() },
        { "TorvelKnob", juce::Font::plain, regular.get() },
        { "TorvelKnob", juce::Font::bold, bold.get() },
        { "TorvelKnob", juce::Font::bold | juce::Font::italic, regular.get() },
        // Any other family too: nothing is looked up among the system's fonts.
        { "DejaVu Serif", juce::Font::plain, regular.get() },
        { "DejaVu Serif", juce::Font::bold, bold.get() },
        { juce::Font::getDefaultMonospacedFontName(), juce::Font::plain, regular.get() },
        { "PingFang SC", juce::Font::bold, bold.get() },
        { "No Such Family", juce::Font::italic, regular.get() },
    };
    for (const auto& c : cases)
        EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (c.family, 14.0f, c.style)).get(), c.expected) << c.family << " style " << c.style;
}

TEST_F (TorvelLookAndFeelTest, MenuButtonBoxAndSliderFonts)
{
    const auto regular = torvel::TorvelLookAndFeel::regularTypeface();

    const auto menu = lookAndFeel.getPopupMenuFont();
    EXPECT_EQ (menu.getTypefacePtr(), regular);
    EXPECT_FLOAT_EQ (menu.getHeight(), 16.0f);
    EXPECT_FLOAT_EQ (menu.getExtraKerningFactor(), 0.01f);

    // Neither height changes the font. A size derived from the button would show up as smaller
    // text at 10, and one without a limit as larger text at 60.
    for (int buttonHeight : { 10, 60 })
    {
        juce::TextButton button;
        const auto font = lookAndFeel.getTextButtonFont (button, buttonHeight);
        EXPECT_EQ (font.getTypefacePtr(), regular);
        EXPECT_FLOAT_EQ (font.getHeight(), 16.0f) << buttonHeight;
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.0f);
    }

    juce::ComboBox box;
    const auto boxFont = lookAndFeel.getComboBoxFont (box);
    EXPECT_EQ (boxFont.getTypefacePtr(), regular);
    EXPECT_FLOAT_EQ (boxFont.getHeight(), 14.0f);
    EXPECT_FLOAT_EQ (boxFont.getExtraKerningFactor(), 0.01f);

    juce::Slider slider;
    const auto popup = lookAndFeel.getSliderPopupFont (slider);
    // Unlike the fonts above, this one is described by family name and style and not by a fixed
    // typeface, so there is no pointer to compare.
    EXPECT_EQ (popup.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_EQ (popup.getStyleFlags(), juce::Font::plain);
    EXPECT_FLOAT_EQ (popup.getHeight(), 14.0f);
    EXPECT_FLOAT_EQ (popup.getExtraKerningFactor(), 0.01f);
}

TEST_F (TorvelLookAndFeelTest, LabelFontsByNameAndFamily)
{
    const auto bold = torvel::TorvelLookAndFeel::boldTypeface();
    const auto regular = torvel::TorvelLookAndFeel::regularTypeface();

    // The name alone decides here: the label's own 12 high plain font is replaced by bold at 27.
    const auto pluginName = makeLabel ("pluginName", "Cantiflora", juce::Font (12.0f));
    const auto nameFont = lookAndFeel.getLabelFont (*pluginName);
    EXPECT_EQ (nameFont.getTypefacePtr(), bold);
    EXPECT_FLOAT_EQ (nameFont.getHeight(), 27.0f);
    EXPECT_FLOAT_EQ (nameFont.getExtraKerningFactor(), 0.01f);

    // Every property differs from the look-and-feel's own choices, so any change made to the font
    // on the way would break the equality below.
    const juce::Font own = juce::Font ("DejaVu Serif", 19.0f, juce::Font::italic).withHorizontalScale (0.8f).withExtraKerningFactor (0.2f);
    const auto ignoring = makeLabel ("ignoreFont", "Text", own);
    EXPECT_EQ (lookAndFeel.getLabelFont (*ignoring), own);

    // The default family: Open Sans at the same height in points, not the same font height.
    const auto plain = makeLabel ({}, "Volume", juce::Font (20.0f).withHorizontalScale (0.5f));
    const auto plainFont = lookAndFeel.getLabelFont (*plain);
    EXPECT_EQ (plainFont.getTypefacePtr(), regular);
    // Font height covers ascent and descent, whose share differs between typefaces. Equal font
    // heights would therefore give letters of different size, and the points are matched instead.
    // The small tolerance covers the conversion there and back.
    EXPECT_NEAR (plainFont.getHeightInPoints(), juce::Font (20.0f).getHeightInPoints(), 1e-3);
    // The label asked for 0.5, but on this path the horizontal scale goes back to 1.
    EXPECT_FLOAT_EQ (plainFont.getHorizontalScale(), 1.0f);

    // Another family: Open Sans as well, again at the same height in points.
    const auto serif = makeLabel ({}, "Volume", juce::Font ("DejaVu Serif", 20.0f, juce::Font::bold));
    // The bold style survives the change of family; only the typeface itself is swapped.
    const auto serifFont = lookAndFeel.getLabelFont (*serif);
    EXPECT_EQ (serifFont.getTypefacePtr(), torvel::TorvelLookAndFeel::boldTypeface());
    EXPECT_NEAR (serifFont.getHeightInPoints(), serif->getFont().getHeightInPoints(), 1e-3);
}

TEST_F (TorvelLookAndFeelTest, TheFirstEastAsianCharacterOfALabelChoosesItsFamily)
{
    // The text is scanned from the start, and the first character of a known script decides,
    // whatever follows. In the fourth row the Latin letters of Organ are passed over and the
    // Hangul syllable settles it before the kanji is reached; the fifth row swaps the two and the
    // answer changes. The last row is one character of four UTF-8 bytes, beyond the 16 bit range,
    // so the scan has to work on whole code points.
    struct Case
    {
        const char* text;
        const char* family;
    } const cases[] = {
        { "Volume", "" },
        { "Reverb \xe3\x81\x8b", "Hiragino Sans" },                        // hiragana ka
        { "\xe3\x87\xb0 small katakana", "Hiragino Sans" },                // U+31F0
        { "Organ \xea\xb0\x80 then \xe6\xbc\xa2", "Apple SD Gothic Neo" }, // Hangul, then a kanji
        { "Organ \xe6\xbc\xa2 then \xea\xb0\x80", "PingFang SC" },         // the kanji first
        { "\xe1\x84\x80", "Apple SD Gothic Neo" },                         // Hangul jamo U+1100
        { "\xf0\xa0\x80\x80", "PingFang SC" },                             // U+20000
    };
    // fromUTF8 is required, because the plain constructor from a char pointer expects ASCII and
    // would not decode these bytes.
    for (const auto& c : cases)
        EXPECT_EQ (torvel::TorvelLookAndFeel::scriptFamilyFor (juce::String::fromUTF8 (c.text)), c.family) << c.text;

    // The text test comes before the name test, and the label's height, scale and kerning stay.
    const auto label = makeLabel ("pluginName",
                                  juce::String::fromUTF8 ("Organ \xea\xb0\x80"),
                                  juce::Font (18.0f, juce::Font::bold).withHorizontalScale (0.9f).withExtraKerningFactor (0.05f));
    // By its name this label would get 27 high text. Keeping 18 shows that the Hangul text took
    // precedence, and a scale of 0.9 that this path does not reset it as the default family's
    // does.
    const auto font = lookAndFeel.getLabelFont (*label);
    // Open Sans in the label's style, not the platform's font of that family.
    EXPECT_EQ (font.getTypefacePtr(), torvel::TorvelLookAndFeel::boldTypeface());
    EXPECT_FLOAT_EQ (font.getHeight(), 18.0f);
    EXPECT_FLOAT_EQ (font.getHorizontalScale(), 0.9f);
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.05f);
}

TEST_F (TorvelLookAndFeelTest, ConstantsOfScrollBarsAndMenus)
{
    // Created as a vertical bar and kept so for both sizes. The smallest thumb is twice the
    // shorter side: 2 times 12 is 24, then 2 times 7 is 14. Since the second shape is wide and
    // low, this also shows that the measure is the shorter side and not always the width.
    juce::ScrollBar bar (true);
    bar.setSize (12, 300);
    EXPECT_EQ (lookAndFeel.getMinimumScrollbarThumbSize (bar), 24);
    bar.setSize (300, 7);
    EXPECT_EQ (lookAndFeel.getMinimumScrollbarThumbSize (bar), 14);

    EXPECT_EQ (lookAndFeel.getDefaultMenuBarHeight(), 24);
    // This border is added at the top and the bottom, so it counts twice in the height of a menu.
    EXPECT_EQ (lookAndFeel.getPopupMenuBorderSize(), 2);
}
