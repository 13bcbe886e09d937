#include "ZipEntryName.h"

#include "../core/OutsideText.h"

#include <array>
#include <cstring>

namespace torvel
{
namespace
{
// The systems of the "version made by" field whose tools write names in the OEM code page.
constexpr int msDosHost = 0;
constexpr int os2Host = 6;
constexpr int windowsNtfsHost = 11;
constexpr int windowsVfatHost = 14;

/** Code page 437, bytes 0x80 to 0xFF. */
constexpr char16_t codePage437UpperHalf[128] = {
    0x00C7,
    0x00FC,
    0x00E9,
    0x00E2,
    0x00E4,
    0x00E0,
    0x00E5,
    0x00E7,
    0x00EA,
    0x00EB,
    0x00E8,
    0x00EF,
    0x00EE,
    0x00EC,
    0x00C4,
    0x00C5,
    0x00C9,
    0x00E6,
    0x00C6,
    0x00F4,
    0x00F6,
    0x00F2,
    0x00FB,
    0x00F9,
    0x00FF,
    0x00D6,
    0x00DC,
    0x00A2,
    0x00A3,
    0x00A5,
    0x20A7,
    0x0192,
    0x00E1,
    0x00ED,
    0x00F3,
    0x00FA,
    0x00F1,
    0x00D1,
    0x00AA,
    0x00BA,
    0x00BF,
    0x2310,
    0x00AC,
    0x00BD,
    0x00BC,
    0x00A1,
    0x00AB,
    0x00BB,
    0x2591,
    0x2592,
    0x2593,
    0x2502,
    0x2524,
    0x2561,
    0x2562,
    0x2556,
    0x2555,
    0x2563,
    0x2551,
    0x2557,
    0x255D,
    0x255C,
    0x255B,
    0x2510,
    0x2514,
    0x2534,
    0x252C,
    0x251C,
    0x2500,
    0x253C,
    0x255E,
    0x255F,
    0x255A,
    0x2554,
    0x2569,
    0x2566,
    0x2560,
    0x2550,
    0x256C,
    0x2567,
    0x2568,
    0x2564,
    0x2565,
    0x2559,
    0x2558,
    0x2552,
    0x2553,
    0x256B,
    0x256A,
    0x2518,
    0x250C,
    0x2588,
    0x2584,
    0x258C,
    0x2590,
    0x2580,
    0x03B1,
    0x00DF,
    0x0393,
    0x03C0,
    0x03A3,
    0x03C3,
    0x00B5,
    0x03C4,
    0x03A6,
    0x0398,
    0x03A9,
    0x03B4,
    0x221E,
    0x03C6,
    0x03B5,
    0x2229,
    0x2261,
    0x00B1,
    0x2265,
    0x2264,
    0x2320,
    0x2321,
    0x00F7,
    0x2248,
    0x00B0,
    0x2219,
    0x00B7,
    0x221A,
    0x207F,
    0x00B2,
    0x25A0,
    0x00A0,
};

/** Windows-1252, bytes 0x80 to 0xFF: ISO 8859-1 with printable characters (the euro sign,
    typographic quotes and dashes, letters with carons) where ISO 8859-1 has its C1 control
    characters, 0x80 to 0x9F. Western European names written on Windows and carried to a Unix
    system keep those bytes, and a control character must never become part of a file name. The
    five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for U+FFFD, the
    replacement character: no character is known for them, and a visible mark in its place keeps
    the rest of the name (and the preset) rather than refusing the archive. */
constexpr std::array<char16_t, 128> windows1252UpperHalf()
{
    constexpr char16_t replacement = 0xFFFD;
    constexpr size_t c1Bytes = 0xA0 - 0x80;
    constexpr char16_t c1Range[c1Bytes] = { 0x20AC, replacement, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, replacement, 0x017D, replacement, replacement, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, replacement, 0x017E, 0x0178 };
    std::array<char16_t, 128> table {};
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = i < c1Bytes ? c1Range[i] : static_cast<char16_t> (0x80 + i);
    return table;
}

constexpr auto windows1252Table = windows1252UpperHalf();

bool writesCodePage437 (int host) noexcept
{
    return host == msDosHost || host == os2Host || host == windowsNtfsHost || host == windowsVfatHost;
}
} // namespace

std::optional<juce::String> ZipEntryName::read (const std::string& bytes, juce::uint16 flags, juce::uint16 madeBy)
{
    if (std::memchr (bytes.data(), 0, bytes.size()) != nullptr)
        return std::nullopt;
    if (auto text = OutsideText::fromUtf8 (bytes.data(), bytes.size()))
        return text;
    if ((flags & utf8Flag) != 0)
        return std::nullopt;

    const auto* upperHalf = writesCodePage437 (madeBy >> 8) ? codePage437UpperHalf : windows1252Table.data();
    return OutsideText::fromSingleByteCharacters (bytes.data(), bytes.size(), upperHalf);
}
} // namespace torvel
