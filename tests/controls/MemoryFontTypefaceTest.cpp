// The typeface read from the embedded font files by a FreeType library of its own draws text as
// JUCE's own FreeType typeface of the same file does, pixel for pixel: outlines, advances, kerning
// and the missing-glyph box of a character the font lacks. JUCE's typeface is only the reference
// here; the plug-in never makes one.
#include "controls/MemoryFontTypeface.h"
#include "PixelProbe.h"
#include "core/EmbeddedResources.h"

#include <gtest/gtest.h>

namespace
{
struct FontFile
{
    const char* name;
    const char* data;
    int size;
};

const FontFile embeddedFonts[] = {
    { "regular", EmbeddedResources::OpenSansRegular_ttf, EmbeddedResources::OpenSansRegular_ttfSize },
    { "bold", EmbeddedResources::OpenSansBold_ttf, EmbeddedResources::OpenSansBold_ttfSize },
};

/** The text drawn in black on transparent at the given height, in an image wide enough for it,
    from a baseline at 1.2 times the height, shifted right by shiftX pixels. */
juce::Image drawn (const juce::Typeface::Ptr& typeface, const juce::String& text, float height, float kerning, float shiftX)
{
    const auto font = juce::Font (typeface).withHeight (height).withExtraKerningFactor (kerning);
    juce::Image image (juce::Image::ARGB, juce::roundToInt (font.getStringWidthFloat (text) + height) + 4, juce::roundToInt (height * 1.5f) + 4, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::translation (shiftX, 0.0f));
    g.setColour (juce::Colours::black);
    g.setFont (font);
    g.drawSingleLineText (text, 2, juce::roundToInt (height * 1.2f));
    return image;
}

class MemoryFontTypefaceTest : public testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
};
} // namespace

TEST_F (MemoryFontTypefaceTest, DrawsTheEmbeddedFontsAsJucesOwnTypefaceOfTheSameFile)
{
    const juce::String texts[] = {
        "The quick brown fox jumps over the lazy dog. 0123456789",
        "AVATAR Wave To Ty yo LT P. F, \"Vo\" 'Ya' 11:42 -7 dB 1/8",
        juce::String::fromUTF8 ("Orgue \xc3\xa0 tirettes, r\xc3\xa9glages \xc3\xa9t\xc3\xa9 \xc3\x86\xc3\x98\xc3\x9f \xc2\xbf\xc2\xa1 \xc2\xab\xc2\xbb"),
        juce::String::fromUTF8 ("\xe2\x82\xac \xe2\x80\x93 \xe2\x80\x94 \xe2\x80\x98\xe2\x80\x99 \xe2\x80\x9c\xe2\x80\x9d \xe2\x80\xa6 \xc2\xb0 \xc2\xb5s"),
        // Kana, Hangul and a kanji, none of which Open Sans has: its missing-glyph box.
        juce::String::fromUTF8 ("Preset \xe3\x81\x8b\xea\xb0\x80\xe6\xbc\xa2"),
    };

    for (const auto& file : embeddedFonts)
    {
        const juce::Typeface::Ptr own (new torvel::MemoryFontTypeface (file.data, static_cast<size_t> (file.size)));
        const auto reference = juce::Typeface::createSystemTypefaceFor (file.data, static_cast<size_t> (file.size));
        ASSERT_NE (reference, nullptr);

        EXPECT_EQ (own->getName(), reference->getName()) << file.name;
        EXPECT_EQ (own->getStyle(), reference->getStyle()) << file.name;
        EXPECT_EQ (own->getAscent(), reference->getAscent()) << file.name;
        EXPECT_EQ (own->getHeightToPointsFactor(), reference->getHeightToPointsFactor()) << file.name;

        for (const auto& text : texts)
        {
            EXPECT_EQ (own->getStringWidth (text), reference->getStringWidth (text)) << file.name << ": " << text;

            for (float height : { 9.0f, 12.5f, 14.0f, 16.0f, 27.0f, 61.0f })
                for (float kerning : { 0.0f, 0.12f })
                    EXPECT_EQ (pixelprobe::differingPixels (drawn (own, text, height, kerning, 0.0f), drawn (reference, text, height, kerning, 0.0f)), 0)
                        << file.name << " at " << height << " with kerning " << kerning << ": " << text;

            EXPECT_EQ (pixelprobe::differingPixels (drawn (own, text, 14.0f, 0.0f, 0.37f), drawn (reference, text, 14.0f, 0.0f, 0.37f)), 0) << file.name << " shifted: " << text;
        }
    }
}

TEST_F (MemoryFontTypefaceTest, DrawsKerningPairsCloserAndMissingCharactersAsABox)
{
    const juce::Typeface::Ptr regular (new torvel::MemoryFontTypeface (embeddedFonts[0].data, static_cast<size_t> (embeddedFonts[0].size)));
    EXPECT_LT (regular->getStringWidth ("AV"), regular->getStringWidth ("A") + regular->getStringWidth ("V"));

    const auto kana = juce::String::fromUTF8 ("\xe3\x81\x8b");
    juce::Path box;
    EXPECT_TRUE (regular->getOutlineForGlyph (static_cast<int> (kana[0]), box));
    EXPECT_FALSE (box.isEmpty());
    EXPECT_GT (regular->getStringWidth (kana), 0.3f);
}

TEST_F (MemoryFontTypefaceTest, BytesThatAreNoFontGiveATypefaceWithoutAName)
{
    const char notAFont[] = "not a font, only a few bytes";
    const torvel::MemoryFontTypeface typeface (notAFont, sizeof (notAFont));
    EXPECT_FALSE (typeface.hasFace());
    EXPECT_TRUE (typeface.getName().isEmpty());
}
