#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>

namespace torvel
{
/** A short fixed text kept XOR-scrambled in the binary, so that it does not show up as a plain
    string. Build it as a constexpr object and unscramble it once into a function-local static:

        static constexpr ScrambledText scrambled ("text");
        static const juce::String text = scrambled.text();

    This is not protection of any kind; it only keeps the literal out of a plain string dump. */
template <std::size_t size>
class ScrambledText
{
public:
    constexpr explicit ScrambledText (const char (&plain)[size])
    {
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char> (plain[i] ^ keyAt (i));
    }

    /** The plain text, read as UTF-8. */
    juce::String text() const
    {
        std::array<char, size> plain {};
        for (std::size_t i = 0; i < size; ++i)
            plain[i] = static_cast<char> (bytes[i] ^ keyAt (i));

        return juce::String::fromUTF8 (plain.data(), static_cast<int> (size - 1));
    }

private:
    static constexpr char keyAt (std::size_t index) { return static_cast<char> (0x5b + 13 * (index % 17)); }

    std::array<char, size> bytes {};
};
} // namespace torvel
