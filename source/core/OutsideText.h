#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>

namespace torvel
{
/** The one check that bytes from outside the product (a host's texts, names found on the disk or
    in an archive, file contents, server replies, the environment) pass before they become a
    juce::String. JUCE 7.0.5 sizes a String made from a UTF-8 pointer by decoding the text, then
    copies the raw bytes up to the NUL: a malformed sequence decodes to fewer bytes than it holds
    (0x80, or 0xE0 followed by ASCII, decodes to nothing at all), and the copy runs past the
    buffer. Other malformed forms read as other characters: an overlong "/" or NUL, a surrogate.

    So bytes are taken as text only when they are strict UTF-8 without a NUL; what fails is
    refused (fromUtf8 gives nothing) or, where a reader expects a legacy encoding, read in that
    encoding instead (fromLatin1, fromSingleByteCharacters). Header-only, so that the formats'
    adapters reach it without the core's library. Any thread; pure. */
class OutsideText
{
public:
    OutsideText() = delete;

    /** Whether bytes are strict UTF-8: no stray continuation byte, no cut sequence, no overlong
        form, no surrogate, nothing above U+10FFFF. A NUL byte is UTF-8 (U+0000). */
    static bool isStrictUtf8 (const char* bytes, std::size_t numBytes) noexcept
    {
        if (bytes == nullptr)
            return numBytes == 0;

        const auto* p = reinterpret_cast<const unsigned char*> (bytes);
        const auto* const end = p + numBytes;
        while (p != end)
        {
            const unsigned lead = *p++;
            if (lead < 0x80)
                continue;

            int extra = 0;
            unsigned long codePoint = 0;
            unsigned long smallest = 0;
            if ((lead & 0xE0) == 0xC0)
            {
                extra = 1;
                codePoint = lead & 0x1F;
                smallest = 0x80;
            }
            else if ((lead & 0xF0) == 0xE0)
            {
                extra = 2;
                codePoint = lead & 0x0F;
                smallest = 0x800;
            }
            else if ((lead & 0xF8) == 0xF0)
            {
                extra = 3;
                codePoint = lead & 0x07;
                smallest = 0x10000;
            }
            else
            {
                return false;
            }

            if (end - p < extra)
                return false;

            for (; extra > 0; --extra, ++p)
            {
                if ((*p & 0xC0) != 0x80)
                    return false;
                codePoint = (codePoint << 6) | (*p & 0x3Fu);
            }

            if (codePoint < smallest || codePoint > lastCodePoint || (codePoint >= firstSurrogate && codePoint <= lastSurrogate))
                return false;
        }
        return true;
    }

    /** Whether a NUL-terminated text is strict UTF-8; false for null. */
    static bool isStrictUtf8 (const char* text) noexcept
    {
        return text != nullptr && isStrictUtf8 (text, std::strlen (text));
    }

    /** Whether bytes can become text as they are: strict UTF-8 without a NUL (which would end the
        text early). */
    static bool isText (const char* bytes, std::size_t numBytes) noexcept
    {
        return (numBytes == 0 || std::memchr (bytes, 0, numBytes) == nullptr) && isStrictUtf8 (bytes, numBytes);
    }

    /** The text of bytes, or nothing when they are not strict UTF-8 or hold a NUL. */
    static std::optional<juce::String> fromUtf8 (const char* bytes, std::size_t numBytes)
    {
        if (! isText (bytes, numBytes) || numBytes > maxTextBytes)
            return std::nullopt;
        // The checked length goes with the bytes: the framework copies exactly that many.
        return numBytes == 0 ? juce::String() : juce::String::fromUTF8 (bytes, static_cast<int> (numBytes));
    }

    /** The text of a NUL-terminated string, or nothing when it is null or not strict UTF-8. */
    static std::optional<juce::String> fromUtf8 (const char* text)
    {
        if (text == nullptr)
            return std::nullopt;
        return fromUtf8 (text, std::strlen (text));
    }

    /** The text of bytes read as ISO 8859-1, each byte the character of its own value (a NUL
        byte ends the text). */
    static juce::String fromLatin1 (const char* bytes, std::size_t numBytes)
    {
        return fromSingleByteCharacters (bytes, numBytes, nullptr);
    }

    /** bytes as text when they are strict UTF-8, else read as ISO 8859-1: a name or text that
        an older program wrote in a Western European encoding keeps its letters. */
    static juce::String fromUtf8OrLatin1 (const char* bytes, std::size_t numBytes)
    {
        if (auto text = fromUtf8 (bytes, numBytes))
            return *text;
        return fromLatin1 (bytes, numBytes);
    }

    /** The text of bytes in a single-byte character set whose lower half is ASCII: a byte of 0x80
        and above stands for upperHalf[byte - 0x80] (128 entries), or for its own value when
        upperHalf is null (ISO 8859-1). The text ends at a NUL byte. */
    static juce::String fromSingleByteCharacters (const char* bytes, std::size_t numBytes, const char16_t* upperHalf)
    {
        std::string utf8;
        utf8.reserve (numBytes * 3);
        for (std::size_t i = 0; i < numBytes; ++i)
        {
            const auto byte = static_cast<unsigned char> (bytes[i]);
            if (byte == 0)
                break;
            const char32_t codePoint = byte < 0x80 || upperHalf == nullptr ? byte : upperHalf[byte - 0x80];
            appendUtf8 (utf8, codePoint);
        }
        return juce::String::fromUTF8 (utf8.data(), static_cast<int> (utf8.size()));
    }

    /** The longest text taken whole: far beyond any name, value or document this product reads
        (each reader has its own, smaller limit), and inside the int that JUCE counts bytes in. */
    static constexpr std::size_t maxTextBytes = 1u << 30;

private:
    static constexpr unsigned long lastCodePoint = 0x10FFFF;
    static constexpr unsigned long firstSurrogate = 0xD800;
    static constexpr unsigned long lastSurrogate = 0xDFFF;

    /** Appends the UTF-8 form of a code point below U+10000 (all a single-byte set holds). */
    static void appendUtf8 (std::string& utf8, char32_t codePoint)
    {
        if (codePoint < 0x80)
        {
            utf8 += static_cast<char> (codePoint);
        }
        else if (codePoint < 0x800)
        {
            utf8 += static_cast<char> (0xC0 | (codePoint >> 6));
            utf8 += static_cast<char> (0x80 | (codePoint & 0x3F));
        }
        else
        {
            utf8 += static_cast<char> (0xE0 | (codePoint >> 12));
            utf8 += static_cast<char> (0x80 | ((codePoint >> 6) & 0x3F));
            utf8 += static_cast<char> (0x80 | (codePoint & 0x3F));
        }
    }
};
} // namespace torvel
