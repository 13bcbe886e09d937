// The names of zip entries as text: UTF-8 whether flagged or not, else code page 437 for entries
// made on MS-DOS, OS/2 and Windows and Windows-1252 for the rest, so that no name ever holds a
// control character; a name flagged as UTF-8 that is not, or that holds a NUL, has no name.
#include "presets/ZipEntryName.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace
{
using torvel::ZipEntryName;

// Host system codes for the high byte that madeByField builds. The table expects 0, 6 and 11 to
// select code page 437, and 3 and 19 to select Windows-1252.
constexpr int msDosSystem = 0, unixSystem = 3, os2System = 6, macOsSystem = 19, windowsNtfsSystem = 11;

struct EntryNameCase
{
    // Becomes the last part of the GoogleTest name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* what;
    // A std::string and not a C string, so that a name can hold a NUL: "nul_in_name" passes the
    // length 7, because the literal alone would end after "a".
    std::string bytes;
    bool flaggedUtf8;
    int system;
    /** The name in UTF-8; null when the entry has none. */
    const char* expected;
};

// Puts the system in the high byte and the zip version in the low one: Unix gives (3 << 8) | 30 =
// 0x031e.
juce::uint16 madeByField (int system)
{
    constexpr int zipVersion = 30;
    return static_cast<juce::uint16> ((system << 8) | zipVersion);
}

// Some literals are split because a hex escape takes in every hex digit that follows: "\x81b"
// would be one escape, not 0x81 and then "b". Bytes that Windows-1252 leaves undefined are
// expected as U+FFFD, "\xef\xbf\xbd". The overlong case spells "/" in two bytes, which strict
// UTF-8 forbids.
const EntryNameCase entryNameCases[] = {
    { "utf8_flagged", "Caf\xc3\xa9.qmp", true, unixSystem, "Caf\xc3\xa9.qmp" },
    { "utf8_unflagged", "Caf\xc3\xa9.qmp", false, unixSystem, "Caf\xc3\xa9.qmp" },
    { "latin1_letters_unix", "Caf\xe9 \xc0 \xff.qmp", false, unixSystem, "Caf\xc3\xa9 \xc3\x80 \xc3\xbf.qmp" },
    { "euro_and_capital_a_grave_unix", "\x80 \xc0", false, unixSystem, "\xe2\x82\xac \xc3\x80" },
    { "quotes_dashes_unix", "\x91 \x92 \x93 \x94 \x96 \x97 \x85", false, unixSystem, "\xe2\x80\x98 \xe2\x80\x99 \xe2\x80\x9c \xe2\x80\x9d \xe2\x80\x93 \xe2\x80\x94 \xe2\x80\xa6" },
    { "carons_and_ligatures_unix", "\x8a\x8e\x9a\x9e\x8c\x9c\x9f\x83", false, unixSystem, "\xc5\xa0\xc5\xbd\xc5\xa1\xc5\xbe\xc5\x92\xc5\x93\xc5\xb8\xc6\x92" },
    { "remaining_c1_bytes_unix", "\x82\x84\x86\x87\x88\x89\x8b\x95\x98\x99\x9b", false, unixSystem, "\xe2\x80\x9a\xe2\x80\x9e\xe2\x80\xa0\xe2\x80\xa1\xcb\x86\xe2\x80\xb0\xe2\x80\xb9\xe2\x80\xa2\xcb\x9c\xe2\x84\xa2\xe2\x80\xba" },
    { "undefined_bytes_unix", "a\x81"
                              "b\x8d"
                              "c\x8f"
                              "d\x90"
                              "e\x9d"
                              "f",
      false,
      unixSystem,
      "a\xef\xbf\xbd"
      "b\xef\xbf\xbd"
      "c\xef\xbf\xbd"
      "d\xef\xbf\xbd"
      "e\xef\xbf\xbd"
      "f" },
    { "nbsp_stays_unix", "a\xa0"
                         "b",
      false,
      unixSystem,
      "a\xc2\xa0"
      "b" },
    { "euro_macos", "\x80.qmp", false, macOsSystem, "\xe2\x82\xac.qmp" },
    { "cp437_msdos", "\x80\x82\x85\xe1", false, msDosSystem, "\xc3\x87\xc3\xa9\xc3\xa0\xc3\x9f" },
    { "cp437_os2", "\x81", false, os2System, "\xc3\xbc" },
    { "cp437_windows_ntfs", "Cl\x82.qmp", false, windowsNtfsSystem, "Cl\xc3\xa9.qmp" },
    { "latin1_flagged_utf8", "Caf\xe9.qmp", true, unixSystem, nullptr },
    { "nul_in_name", std::string ("a\0b.qmp", 7), false, unixSystem, nullptr },
    { "overlong_slash_flagged", "..\xc0\xaf", true, unixSystem, nullptr },
};

// GoogleTest finds this by argument-dependent lookup and prints the label instead of a dump of the
// struct's bytes.
void PrintTo (const EntryNameCase& c, std::ostream* os)
{
    *os << c.what;
}

class ZipEntryNames : public testing::TestWithParam<EntryNameCase>
{
};

TEST_P (ZipEntryNames, ReadInTheCharacterSetOfTheSystemThatMadeThem)
{
    const auto& c = GetParam();
    const auto flags = static_cast<juce::uint16> (c.flaggedUtf8 ? ZipEntryName::utf8Flag : 0);
    const auto name = ZipEntryName::read (c.bytes, flags, madeByField (c.system));
    if (c.expected == nullptr)
    {
        // value_or keeps the failure message from reading an empty optional, and shows the
        // unexpected name if there is one.
        EXPECT_FALSE (name.has_value()) << name.value_or ("");
        return;
    }
    ASSERT_TRUE (name.has_value());
    EXPECT_EQ (name->toStdString(), std::string (c.expected));
    // Goes through code points, not bytes, so the continuation bytes 0x80 to 0x9f inside valid
    // UTF-8 do not count as control characters.
    for (const auto character : *name)
        EXPECT_FALSE (character < 0x20 || (character >= 0x7f && character <= 0x9f)) << "U+" << juce::String::toHexString (static_cast<int> (character));
}

INSTANTIATE_TEST_SUITE_P (Names, ZipEntryNames, testing::ValuesIn (entryNameCases), [] (const auto& testInfo) { return std::string (testInfo.param.what); });

/** Outside UTF-8 and code page 437, only 0x80 to 0x9F read otherwise than as Latin-1. */
TEST (ZipEntryNamesOfUnix, OnlyTheLatin1ControlRangeReadsOtherwise)
{
    // The counter is an int because an unsigned char would wrap from 0xff to 0 and never end the
    // loop. Each byte stands alone and so is never valid UTF-8, which forces the fallback
    // character set.
    for (int byte = 0xa0; byte <= 0xff; ++byte)
    {
        const std::string bytes (1, static_cast<char> (byte));
        const auto name = ZipEntryName::read (bytes, 0, madeByField (unixSystem));
        ASSERT_TRUE (name.has_value());
        EXPECT_EQ (name->length(), 1);
        EXPECT_EQ (static_cast<int> ((*name)[0]), byte);
    }
}
} // namespace
