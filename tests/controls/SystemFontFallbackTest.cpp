// The embedded Open Sans with the installed fonts behind it: a character Open Sans lacks is drawn
// by an installed font that maps it (as fontconfig finds it), so that names which differ only in
// such characters no longer look alike; text Open Sans covers is drawn as before, pixel for pixel,
// and a character no installed font maps stays Open Sans's empty box. The scripts' cases need the
// fonts the tests install (fonts-dejavu-core; a CJK font for the CJK case, skipped without one).
#include "controls/SystemFontFallback.h"
#include "PixelProbe.h"
#include "controls/MemoryFontTypeface.h"
#include "core/EmbeddedResources.h"
#include "presets/ZipEntryName.h"
#include "support/InstalledFonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct OpenSansFile
{
    const char* name;
    const char* data;
    int size;
};

const OpenSansFile openSansFiles[] = {
    { "regular", EmbeddedResources::OpenSansRegular_ttf, EmbeddedResources::OpenSansRegular_ttfSize },
    { "bold", EmbeddedResources::OpenSansBold_ttf, EmbeddedResources::OpenSansBold_ttfSize },
};

juce::String fromUtf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

/** The text's outlines filled in black on transparent at the given height, from a baseline at 1.2
    times it. (Filled as one path: JUCE's cache of rendered glyphs knows a glyph by the font's name,
    style and size, not by its typeface, and two typefaces of one name are compared here.) */
juce::Image textImage (const juce::Typeface::Ptr& typeface, const juce::String& text, float height)
{
    const auto font = juce::Font (typeface).withHeight (height);
    juce::Image image (juce::Image::ARGB, juce::roundToInt (font.getStringWidthFloat (text) + height) + 4, juce::roundToInt (height * 1.5f) + 4, true, juce::SoftwareImageType());
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 2.0f, std::round (height * 1.2f));
    juce::Path outlines;
    glyphs.createPath (outlines);
    juce::Graphics g (image);
    g.setColour (juce::Colours::black);
    g.fillPath (outlines);
    return image;
}

class SystemFontFallbackTest : public testing::Test
{
protected:
    juce::Typeface::Ptr openSans (const OpenSansFile& file, bool withFallback) const
    {
        return new torvel::MemoryFontTypeface (file.data, static_cast<size_t> (file.size), withFallback ? fallback : nullptr);
    }

    /** True when the typeface draws c as Open Sans's missing-glyph box, which Open Sans alone
        (boxes) draws for an unassigned code point. */
    static bool drawsTheBox (juce::Typeface& typeface, juce::Typeface& boxes, juce::juce_wchar c)
    {
        juce::Path glyph, box;
        typeface.getOutlineForGlyph (static_cast<int> (c), glyph);
        boxes.getOutlineForGlyph (unassigned, box);
        return glyph == box;
    }

    static constexpr int unassigned = 0x0378;

    /** Expects each pair of names, which Open Sans alone draws alike, to be drawn differently, and
        none of their characters as the box. */
    void expectDrawnApart (const std::vector<std::pair<juce::String, juce::String>>& pairs)
    {
        for (const auto& file : openSansFiles)
        {
            const auto own = openSans (file, true);
            const auto alone = openSans (file, false);
            for (const auto& [first, second] : pairs)
            {
                ASSERT_EQ (pixelprobe::differingPixels (textImage (alone, first, 16.0f), textImage (alone, second, 16.0f)), 0) << "Open Sans alone tells " << first << " from " << second;
                EXPECT_GT (pixelprobe::differingPixels (textImage (own, first, 16.0f), textImage (own, second, 16.0f)), 0) << file.name << ": " << first << " and " << second << " look alike";
                for (const auto& name : { first, second })
                    for (auto p = name.getCharPointer(); ! p.isEmpty();)
                    {
                        const auto c = p.getAndAdvance();
                        EXPECT_FALSE (drawsTheBox (*own, *alone, c)) << file.name << ": U+" << juce::String::toHexString (static_cast<int> (c)) << " of " << name << " is the box";
                    }
            }
        }
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const std::shared_ptr<torvel::SystemFontFallback> fallback = std::make_shared<torvel::SystemFontFallback>();
};
} // namespace

TEST_F (SystemFontFallbackTest, TextOpenSansCoversIsDrawnAsByOpenSansAlone)
{
    const juce::String texts[] = {
        "The quick brown fox jumps over the lazy dog. 0123456789",
        "AVATAR Wave To Ty yo LT P. F, \"Vo\" 'Ya' 11:42 -7 dB 1/8",
        fromUtf8 ("Orgue \xc3\xa0 tirettes, r\xc3\xa9glages \xc3\xa9t\xc3\xa9 \xc3\x86\xc3\x98\xc3\x9f \xc2\xbf\xc2\xa1 \xc2\xab\xc2\xbb"),
        fromUtf8 ("8\xe2\x80\xb2 4\xe2\x80\xb2 \xe2\x82\xac \xe2\x80\x93 \xe2\x80\x94 \xe2\x80\x9c\xe2\x80\x9d \xe2\x80\xa6 \xc2\xb0 \xc2\xbd"),
    };
    for (const auto& file : openSansFiles)
    {
        const auto own = openSans (file, true);
        const auto alone = openSans (file, false);
        for (const auto& text : texts)
        {
            EXPECT_EQ (own->getStringWidth (text), alone->getStringWidth (text)) << file.name << ": " << text;
            for (float height : { 9.0f, 14.0f, 27.0f })
                EXPECT_EQ (pixelprobe::differingPixels (textImage (own, text, height), textImage (alone, text, height)), 0) << file.name << " at " << height << ": " << text;
        }
    }
}

TEST_F (SystemFontFallbackTest, NamesThatDifferInCharactersOpenSansLacksAreDrawnApart)
{
    ASSERT_TRUE (testsupport::installedFontMaps ({ U'\u266f', U'\u05e9', U'\u0627', U'\u0531', U'\u10d0' })) << "the tests install fonts-dejavu-core";
    expectDrawnApart ({
        { fromUtf8 ("C\xe2\x99\xaf Warm"), fromUtf8 ("C\xe2\x99\xad Warm") },
        { fromUtf8 ("8\xe2\x80\xb2 5\xe2\x85\x93\xe2\x80\xb2 4\xe2\x80\xb2"), fromUtf8 ("8\xe2\x80\xb2 5\xe2\x85\x94\xe2\x80\xb2 4\xe2\x80\xb2") },
        { fromUtf8 ("\xe2\x86\x92 \xe2\x9c\x93"), fromUtf8 ("\xe2\x86\x90 \xe2\x98\x85") },
        { fromUtf8 ("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d"), fromUtf8 ("\xd7\xaa\xd7\x95\xd7\x93\xd7\x94") },
        { fromUtf8 ("\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85"), fromUtf8 ("\xd9\x86\xd8\xba\xd9\x85\xd8\xa9") },
        { fromUtf8 ("\xd4\xb1\xd6\x80\xd5\xa3\xd5\xa1\xd5\xb6"), fromUtf8 ("\xd5\x8d\xd5\xab\xd6\x80\xd5\xa1\xd5\xac") },
        { fromUtf8 ("\xe1\x83\x9d\xe1\x83\xa0\xe1\x83\x92\xe1\x83\x90\xe1\x83\x9c"), fromUtf8 ("\xe1\x83\xa1\xe1\x83\x90\xe1\x83\xa1\xe1\x83\xa3\xe1\x83\x9a") },
    });
}

TEST_F (SystemFontFallbackTest, CjkNamesAreDrawnApartWhereACjkFontIsInstalled)
{
    // Kana, Hangul and ideographs.
    if (! testsupport::installedFontMaps ({ U'\u3042', U'\u30aa', U'\uac00', U'\u6f22', U'\u5b57' }))
        GTEST_SKIP() << "no installed font maps kana, Hangul and CJK ideographs (fonts-wqy-microhei has them)";
    expectDrawnApart ({
        { fromUtf8 ("\xe3\x81\x82\xe3\x82\xaa"), fromUtf8 ("\xe3\x82\xaa\xe3\x81\x82") },
        { fromUtf8 ("\xea\xb0\x80 \xe6\xbc\xa2"), fromUtf8 ("\xea\xb0\x80 \xe5\xad\x97") },
    });
}

TEST_F (SystemFontFallbackTest, NoCharacterOfCodePage437IsTheBox)
{
    // The names of presets imported from an archive made on MS-DOS or Windows.
    const auto regular = openSans (openSansFiles[0], true);
    const auto alone = openSans (openSansFiles[0], false);
    juce::String boxes;
    for (int byte = 0x80; byte <= 0xff; ++byte)
    {
        const auto name = torvel::ZipEntryName::read (std::string (1, static_cast<char> (byte)), 0, 0);
        ASSERT_TRUE (name.has_value() && name->length() == 1) << byte;
        if (drawsTheBox (*regular, *alone, (*name)[0]))
            boxes << juce::String::toHexString (byte) << " ";
    }
    EXPECT_EQ (boxes, "") << "code page 437 bytes drawn as the box";
}

TEST_F (SystemFontFallbackTest, ACharacterNoInstalledFontMapsStaysTheBox)
{
    // Unassigned code points: no font maps them.
    for (const auto& file : openSansFiles)
    {
        const auto own = openSans (file, true);
        const auto alone = openSans (file, false);
        for (const juce::juce_wchar c : { 0x0378, 0x0380, 0x2fffd })
        {
            EXPECT_TRUE (drawsTheBox (*own, *alone, c)) << file.name << ": U+" << juce::String::toHexString (static_cast<int> (c));
            const auto text = juce::String ("a") + juce::String::charToString (c) + "b";
            EXPECT_EQ (pixelprobe::differingPixels (textImage (own, text, 14.0f), textImage (alone, text, 14.0f)), 0) << file.name;
        }
    }
}
