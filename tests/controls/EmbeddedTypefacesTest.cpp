// Text drawn at the system's sans size: Open Sans whose letters are as large as DejaVu Sans's (the
// sans the framework drew text that names no font in) at the same font height, with its baseline
// and line height, where Open Sans's own letters are some 15 % smaller. JUCE's typeface of the
// installed DejaVu Sans file is only the reference here.
#include "controls/EmbeddedTypefaces.h"
#include "controls/TorvelLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
/** The height of the ink of text in font, in pixels. */
float inkHeight (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path outlines;
    glyphs.createPath (outlines);
    return outlines.getBounds().getHeight();
}

class EmbeddedTypefacesTest : public testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
};
} // namespace

TEST_F (EmbeddedTypefacesTest, TextAtTheSansSizeIsAsLargeAsDejaVuSans)
{
    struct Face
    {
        const char* file;
        bool isBold;
    } const faces[] = { { "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false }, { "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", true } };

    for (const auto& face : faces)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (juce::File (face.file).loadFileAsData (bytes)) << face.file << " (the tests install fonts-dejavu-core)";
        const auto dejaVu = juce::Typeface::createSystemTypefaceFor (bytes.getData(), bytes.getSize());
        ASSERT_NE (dejaVu, nullptr);

        for (float height : { 11.0f, 13.0f, 15.0f, 40.0f })
        {
            const auto ours = torvel::EmbeddedTypefaces::atSansSize (height, face.isBold);
            const auto reference = juce::Font (dejaVu).withHeight (height);
            const auto openSans = juce::Font (face.isBold ? torvel::TorvelLookAndFeel::boldTypeface() : torvel::TorvelLookAndFeel::regularTypeface()).withHeight (height);

            EXPECT_FLOAT_EQ (ours.getHeight(), reference.getHeight());
            EXPECT_NEAR (ours.getAscent(), reference.getAscent(), 0.001f * height) << "baseline";
            // Capitals and small letters: Open Sans's own are 15 % to 17 % smaller.
            for (const char* letters : { "H", "x", "Warm" })
            {
                const auto theirs = inkHeight (reference, letters);
                EXPECT_NEAR (inkHeight (ours, letters), theirs, 0.05f * theirs) << face.file << " at " << height << ": " << letters;
                EXPECT_LT (inkHeight (openSans, letters), 0.9f * theirs) << "Open Sans's own size";
            }
        }
    }
}

TEST_F (EmbeddedTypefacesTest, TextAtTheSansSizeHasTheCharactersOpenSansLacksAndDrawsNoOtherGlyphs)
{
    // Its glyphs are its own (the framework keeps rendered glyphs by the font's family, style and
    // height): a family of its own, and the installed fonts behind it.
    const auto ours = torvel::EmbeddedTypefaces::atSansSize (13.0f);
    const auto openSans = juce::Font (torvel::TorvelLookAndFeel::regularTypeface()).withHeight (13.0f);
    EXPECT_NE (ours, openSans);
    EXPECT_NE (ours.getTypefaceName(), openSans.getTypefaceName());

    juce::Path sharp, box;
    ours.getTypefacePtr()->getOutlineForGlyph (0x266f, sharp);
    ours.getTypefacePtr()->getOutlineForGlyph (0x0378, box);
    EXPECT_FALSE (sharp.isEmpty());
    EXPECT_NE (sharp, box) << "the sharp sign is the box";
}
