// The one check that outside bytes pass before they become text: which byte sequences are strict
// UTF-8, that what fails never becomes a string, and how a legacy encoding is read instead.
#include "core/OutsideText.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace
{
using torvel::OutsideText;

struct BytesCase
{
    // Doubles as the test's name once its punctuation is replaced, so two rows must not differ in
    // punctuation alone: GoogleTest wants each name in a suite to be unique.
    const char* what;
    // The rows build this from string literals, which end at the first NUL, so a row cannot hold a
    // zero byte. That case has a test of its own below.
    std::string bytes;
    bool isStrictUtf8;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BytesCase. Failures then show the row's description instead of a dump of its bytes.
void PrintTo (const BytesCase& c, std::ostream* os)
{
    *os << c.what;
}

// Several rows sit on either side of a limit. f4 8f bf bf is U+10FFFF, the last code point, and f4
// 90 80 80 would be 110000 hex, one past it. c0 af, e0 80 af and f0 80 80 af would all decode to
// 2f, the slash, in more bytes than it needs, and ed a0 80 to D800, a surrogate.
const BytesCase bytesCases[] = {
    { "empty", "", true },
    { "ASCII", "Volume 50%", true },
    { "two-byte e acute", "Caf\xc3\xa9", true },
    { "three-byte euro", "5 \xe2\x82\xac", true },
    { "four-byte emoji", "\xf0\x9f\x8e\xb9", true },
    { "last code point", "\xf4\x8f\xbf\xbf", true },
    { "stray continuation byte", "\x80" + std::string (2000, 'A'), false },
    { "Latin-1 a grave before letters", "Orgue \xe0 tirettes", false },
    { "Latin-1 e acute at the end", "Caf\xe9", false },
    { "lead byte alone", "\xe0", false },
    { "cut three-byte sequence", "50%\xe2\x82", false },
    { "overlong slash", "..\xc0\xaf..", false },
    { "overlong NUL", "a\xc0\x80", false },
    { "overlong three-byte slash", "\xe0\x80\xaf", false },
    { "overlong four-byte", "\xf0\x80\x80\xaf", false },
    { "surrogate", "\xed\xa0\x80", false },
    { "beyond the last code point", "\xf4\x90\x80\x80", false },
    { "five-byte lead", "\xf8\x88\x80\x80\x80", false },
    { "byte 0xFF", "\xff", false },
};

class OutsideTextBytes : public testing::TestWithParam<BytesCase>
{
};

TEST_P (OutsideTextBytes, BecomeTextOnlyWhenTheyAreStrictUtf8)
{
    const auto& bytes = GetParam().bytes;
    EXPECT_EQ (OutsideText::isStrictUtf8 (bytes.data(), bytes.size()), GetParam().isStrictUtf8);
    // The form without a length stops at the terminating NUL. It must agree with the counted form
    // here because no row holds a zero byte.
    EXPECT_EQ (OutsideText::isStrictUtf8 (bytes.c_str()), GetParam().isStrictUtf8);

    const auto text = OutsideText::fromUtf8 (bytes.data(), bytes.size());
    ASSERT_EQ (text.has_value(), GetParam().isStrictUtf8);
    if (text.has_value())
    {
        // Compares bytes rather than characters, so a conversion that normalised or replaced
        // anything would show.
        EXPECT_EQ (std::string (text->toRawUTF8()), bytes) << "the text holds the bytes as they came";
    }
}

// GoogleTest takes only letters, digits and underscores in a name, so "two-byte e acute" becomes
// two_byte_e_acute.
INSTANTIATE_TEST_SUITE_P (Table, OutsideTextBytes, testing::ValuesIn (bytesCases), [] (const auto& testInfo) {
    auto name = std::string (testInfo.param.what);
    for (auto& c : name)
        c = std::isalnum (static_cast<unsigned char> (c)) ? c : '_';
    return name;
});

TEST (OutsideText, ANulOrNoTextAtAllIsNoText)
{
    // The length is given because the literal would otherwise end at its NUL, after three
    // characters.
    const std::string withNul ("Vol\0ume", 7);
    // A NUL is valid UTF-8, so the check accepts it while the conversion below refuses it. The two
    // answers differ on purpose, and code that needs text has to go by fromUtf8.
    EXPECT_TRUE (OutsideText::isStrictUtf8 (withNul.data(), withNul.size()));
    EXPECT_FALSE (OutsideText::fromUtf8 (withNul.data(), withNul.size()).has_value()) << "the text would end early";
    EXPECT_FALSE (OutsideText::fromUtf8 (nullptr).has_value());
    EXPECT_FALSE (OutsideText::isStrictUtf8 (nullptr));
    // No bytes at a valid address is an empty text, not a missing one; only the null pointer gives
    // no value.
    EXPECT_EQ (OutsideText::fromUtf8 ("", 0), juce::String());
}

TEST (OutsideText, Latin1ReadsEveryByteAsTheCharacterOfItsValue)
{
    // The 16 counts bytes: six before the e0, the e0 itself and nine after it. Latin-1 e0 is
    // U+00E0, which UTF-8 writes as c3 a0.
    EXPECT_EQ (OutsideText::fromLatin1 ("Orgue \xe0 tirettes", 16), juce::String (juce::CharPointer_UTF8 ("Orgue \xc3\xa0 tirettes")));
    // Starts at 1 because a zero byte would end the string and leave a length of 0.
    for (int value = 1; value < 256; ++value)
    {
        const char byte = static_cast<char> (value);
        const auto text = OutsideText::fromLatin1 (&byte, 1);
        ASSERT_EQ (text.length(), 1) << value;
        EXPECT_EQ (static_cast<int> (text[0]), value);
    }
}

TEST (OutsideText, UnchangedWhenUtf8ElseReadAsLatin1)
{
    // Read as Latin-1, these five bytes would give five characters instead of four, so this fails
    // if the UTF-8 check is not tried first.
    const std::string utf8 = "Caf\xc3\xa9";
    EXPECT_EQ (OutsideText::fromUtf8OrLatin1 (utf8.data(), utf8.size()), juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9")));

    // The bytes that overran JUCE's strings by 2,000: read whole, one character per byte.
    const auto latin1 = "\xe0" + std::string (2000, 'A');
    // The first byte breaks the UTF-8 rules, so all of the input is read as Latin-1, including the
    // letters that are the same in both: 1 + 2000 = 2001 characters.
    const auto text = OutsideText::fromUtf8OrLatin1 (latin1.data(), latin1.size());
    EXPECT_EQ (text.length(), 2001);
    EXPECT_EQ (text.substring (0, 2), juce::String (juce::CharPointer_UTF8 ("\xc3\xa0"
                                                                            "A")));
}

TEST (OutsideText, ASingleByteSetReadsItsUpperHalfFromItsTable)
{
    // Has one entry for each byte from 80 to ff hex, found at the byte's value minus 80 hex. Lower
    // bytes stand for themselves and do not use the table.
    char16_t upperHalf[128] {};
    for (int i = 0; i < 128; ++i)
        upperHalf[i] = static_cast<char16_t> (0x2500 + i);
    // Takes the table at both ends: 80 hex is entry 0 and gives 2500 hex, ff is entry 127 and
    // gives 257f. As no two entries are equal, an index off by one would show.
    const auto text = OutsideText::fromSingleByteCharacters ("a\x80z\xff", 4, upperHalf);
    ASSERT_EQ (text.length(), 4);
    EXPECT_EQ (static_cast<int> (text[0]), 'a');
    EXPECT_EQ (static_cast<int> (text[1]), 0x2500);
    EXPECT_EQ (static_cast<int> (text[2]), 'z');
    EXPECT_EQ (static_cast<int> (text[3]), 0x257f);
}
} // namespace
