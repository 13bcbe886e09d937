// The preset library's text field painted at scale 2 without the keyboard focus: its rounded fill
// and outline, its own placeholder (where, in which colour, cut with an ellipsis, gone once there
// is text), the colours it gives the framework's editor, and text typed into it recoloured.
#include "MetadataEditorTestSupport.h"
#include "Snapshot.h"
#include "core/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Each test gets a fresh 160 by 24 field, sets it up, has drawField paint it and reads pixels back
// from the image. Painting at scale 2 makes that image 320 by 48, so the coordinates checked are
// twice the field's own. Tests that never call setFieldColours depend on the field's default
// colours, which white and outline repeat here. A change to those defaults has to be made in these
// constants too.
constexpr juce::uint32 white = 0xffffffff;
constexpr juce::uint32 outline = 0xffa8aca8;
constexpr juce::uint32 placeholderColour = 0xbf74746f;

struct MetadataEditor : testing::Test
{
    // Members are built in this order and destroyed in reverse, so JUCE is running and the data
    // folder is in place for the field's whole life.
    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::ScopedDataFolder data;
    torvel::PresetBrowserMetadataEditor field;

    MetadataEditor()
    {
        field.setFont (juce::Font (12.0f));
        field.setBounds (0, 0, 160, 24);
    }
};

TEST_F (MetadataEditor, ItFillsARoundedFieldAndOutlinesItOnePixelInside)
{
    // The third colour is expected at none of the probes, so it would show up as a failure if an
    // unfocused field used it.
    field.setFieldColours (juce::Colour (0xff101216), juce::Colour (0xff3060c0), juce::Colour (0xffc03020));
    const auto image = controlstest::drawField (field);
    // Positions are image pixels: a one-pixel outline covers rows 0 and 1, and row 2 is already
    // fill. The far edges are 2 * 160 - 1 = 319 and 2 * 24 - 1 = 47. An argb of 0 means nothing
    // was painted there.
    struct Probe
    {
        int x, y;
        juce::uint32 argb;
        const char* where;
    } const probes[] = {
        { 160, 0, 0xff3060c0, "top edge" },
        { 160, 1, 0xff3060c0, "top edge" },
        { 160, 2, 0xff101216, "fill under the top edge" },
        { 0, 24, 0xff3060c0, "left edge" },
        { 319, 24, 0xff3060c0, "right edge" },
        { 160, 47, 0xff3060c0, "bottom edge" },
        { 160, 24, 0xff101216, "middle" },
        { 0, 0, 0, "rounded corner" },
        { 319, 47, 0, "rounded corner" },
    };
    for (const auto& p : probes)
        EXPECT_TRUE (pixelprobe::pixelIs (image, p.x, p.y, p.argb)) << p.where;
}

TEST_F (MetadataEditor, ThePlaceholderShowsCentredLeftFivePixelsInInItsColourWhileTheFieldIsEmpty)
{
    field.setPlaceholder ("Preset Name", juce::Colour (placeholderColour));
    const auto image = controlstest::drawField (field);
    controlstest::saveSnapshot (field, "preset-metadata-editor-placeholder.png", 4.0f);

    // The search stays inside the outline, whose own pixels also differ from white.
    const auto ink = controlstest::inkOver (image, controlstest::insideOutline (image), juce::Colour (white));
    ASSERT_FALSE (ink.isEmpty());
    // Five field pixels are ten image pixels; the upper bound leaves room for the blank edge of
    // the first letter.
    EXPECT_GE (ink.getX(), 10) << "five pixels in";
    EXPECT_LE (ink.getX(), 13);
    EXPECT_NEAR (ink.getCentreY(), 24, 3) << "centred vertically";
    // The placeholder colour is translucent, so over white its red of 0x74 (116) comes out near
    // 151. The darkest pixel is compared because the smoothed edges of letters are lighter still.
    const auto expected = juce::Colours::white.overlaidWith (juce::Colour (placeholderColour));
    EXPECT_TRUE (pixelprobe::pixelIs (image, 160, 0, outline)) << "the outline is drawn over the fill";
    const auto darkest = controlstest::darkestPixel (image, ink);
    EXPECT_NEAR (darkest.getRed(), expected.getRed(), 8) << darkest.toDisplayString (true);
    EXPECT_NEAR (darkest.getBlue(), expected.getBlue(), 8) << darkest.toDisplayString (true);

    field.setText ("Jazz", juce::dontSendNotification);
    const auto withText = controlstest::drawField (field);
    // Only the placeholder differs between the two paintings, so any unequal pixel would be
    // placeholder drawn beneath the text.
    field.placeholderText.clear();
    const auto withoutPlaceholder = controlstest::drawField (field);
    for (int y = 0; y < withText.getHeight(); ++y)
        for (int x = 0; x < withText.getWidth(); ++x)
            ASSERT_EQ (withText.getPixelAt (x, y), withoutPlaceholder.getPixelAt (x, y)) << "no placeholder under text, at " << x << ", " << y;
}

TEST_F (MetadataEditor, ALongPlaceholderEndsFivePixelsShortOfTheRightEdge)
{
    field.setSize (60, 24);
    field.setPlaceholder ("A placeholder far too long for the field", juce::Colour (0xff000000));
    const auto image = controlstest::drawField (field);
    const auto ink = controlstest::inkOver (image, controlstest::insideOutline (image), juce::Colour (white));
    ASSERT_FALSE (ink.isEmpty());
    // The image is 120 wide here, and five field pixels short of its edge is 120 - 10 = 110.
    EXPECT_LE (ink.getRight(), 110);
    EXPECT_GE (ink.getRight(), 90) << "cut with an ellipsis, not dropped";
}

TEST_F (MetadataEditor, AnEmptyFieldWithoutPlaceholderIsOnlyFillAndOutline)
{
    const auto image = controlstest::drawField (field);
    EXPECT_TRUE (controlstest::inkOver (image, controlstest::insideOutline (image), juce::Colour (white)).isEmpty());
}

TEST_F (MetadataEditor, TheFrameworksOwnDrawingIsTurnedOffAndTextTakesTheTextColour)
{
    // With these transparent, the base editor adds no square background or border to the rounded
    // one.
    EXPECT_EQ (field.findColour (juce::TextEditor::backgroundColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (field.findColour (juce::TextEditor::outlineColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (field.findColour (juce::TextEditor::focusedOutlineColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (field.findColour (juce::TextEditor::textColourId), juce::Colour (0xff202020));
    EXPECT_EQ (field.findColour (juce::TextEditor::highlightedTextColourId), juce::Colour (0xff202020));
    EXPECT_EQ (field.findColour (juce::TextEditor::highlightColourId), juce::Colour (0xffd8ded8));
    // A text set here would be drawn by the base editor in addition to the field's own
    // placeholder.
    EXPECT_TRUE (field.getTextToShowWhenEmpty().isEmpty());
    EXPECT_FALSE (field.isMultiLine());
    EXPECT_FALSE (field.hidePlaceholderWhileFocused);

    field.setText ("Jazz Organ", juce::dontSendNotification);
    auto image = controlstest::drawField (field);
    const auto darkest = controlstest::darkestPixel (image, controlstest::insideText (image));
    EXPECT_LE (darkest.getRed(), 0x30) << darkest.toDisplayString (true);

    // The dark scheme: text already in the field takes the new colour too.
    field.setFieldColours (juce::Colour (0xff101216), juce::Colour (0x1cffffff), juce::Colour (0xeb62bfdc));
    // JUCE applies a changed textColourId only to text inserted later, so findColour alone cannot
    // show that "Jazz Organ" was recoloured; the pixel count below does.
    field.applyTextColours (juce::Colour (0xffe04020), juce::Colour (0x3862bfdc));
    image = controlstest::drawField (field);
    // Ink is now measured against the dark fill, since against white the whole area would count.
    const auto ink = controlstest::inkOver (image, controlstest::insideText (image), juce::Colour (0xff101216));
    ASSERT_FALSE (ink.isEmpty());
    int reddish = 0;
    for (int y = ink.getY(); y < ink.getBottom(); ++y)
        for (int x = ink.getX(); x < ink.getRight(); ++x)
            if (const auto pixel = image.getPixelAt (x, y); pixel.getRed() > 0xa0 && pixel.getGreen() < 0x60)
                ++reddish;
    EXPECT_GT (reddish, 10);
    EXPECT_EQ (field.findColour (juce::TextEditor::highlightColourId), juce::Colour (0x3862bfdc));
    EXPECT_EQ (field.findColour (juce::TextEditor::highlightedTextColourId), juce::Colour (0xffe04020));
}
} // namespace
