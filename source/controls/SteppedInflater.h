#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

/** Inflates a raw deflate stream (RFC 1951) a step at a time: each call goes on until the output
    holds at least the bytes asked for, so that the caller can do something with them, or give up,
    between steps (SkinImageDecoder looks at its stop flag between rows). A step stops only between
    two symbols: it may give up to maxOvershoot bytes more than asked for.

    The output goes into a window: the whole output, or a part of it that the caller moves on
    (slide) once it has done with the bytes before, keeping the 32 KiB that back references may
    still read. A window that stays in the caches, instead of fresh memory as large as the output,
    makes up for most of the cost of stepping.

    A 64-bit bit buffer filled eight bytes at a time, decoding tables of two levels and matches
    copied a word at a time keep it within some 1.2 times the time of libdeflate's one-call
    inflater on the skin's images. Every bound is checked: data that is no valid stream fails, and
    nothing is read outside the input or written outside the output. The sets of code lengths it
    accepts are zlib's. Not thread-safe: one per stream, on one thread. */
class SteppedInflater
{
public:
    enum class Result
    {
        /** The bytes asked for are in, and the stream goes on. */
        more,
        /** The stream has ended; produced says how many bytes it gave. */
        done,
        /** The data is no valid stream, or it holds more than the output can take. */
        failed
    };

    /** The most bytes a step gives past those asked for: two literals and a match of 258. */
    static constexpr size_t maxOvershoot = 260;
    /** The room a step needs in the window past the bytes asked for: its overshoot, and the words
        that matches are copied in. */
    static constexpr size_t stepRoom = maxOvershoot + 32;
    /** How far back a back reference reaches. */
    static constexpr size_t maxDistance = 32768;

    /** Inflates the stream of streamSize bytes, which must give outputSize bytes, into window,
        which has room for windowSize of them. Stream and window must outlive the inflater. */
    SteppedInflater (const std::uint8_t* stream, size_t streamSize, std::uint8_t* window, size_t windowSize, size_t outputSize) noexcept;

    /** Inflates until at least target bytes have been produced (the stream's end, at the most),
        or to the stream's end when target is outputSize or more. The step must fit the window
        (fits); a stream that gives more than outputSize bytes fails. */
    Result inflateTo (size_t target) noexcept;

    /** True when a step to target fits the window as it is; slide makes room. */
    bool fits (size_t target) const noexcept;

    /** Moves the output from keepFrom on (at most produced()) to the window's start, and with it
        the bytes before the output's end that back references may still read. */
    void slide (size_t keepFrom) noexcept;

    /** The bytes produced so far. */
    size_t produced() const noexcept { return windowStart + static_cast<size_t> (out - window); }

    /** Where the output's byte at offset lies, for an offset from windowStart to produced(). */
    std::uint8_t* at (size_t offset) const noexcept { return window + (offset - windowStart); }

    SteppedInflater (const SteppedInflater&) = delete;
    SteppedInflater& operator= (const SteppedInflater&) = delete;

private:
    enum class Block
    {
        /** Between blocks: the next one's header comes. */
        header,
        stored,
        coded,
        /** The final block has ended, or the data failed. */
        ended
    };

    /** The bits that index the first level of each decoding table. A code length code is at most
        7 bits long, so its table has one level. */
    static constexpr unsigned literalRootBits = 11;
    static constexpr unsigned distanceRootBits = 8;
    static constexpr unsigned codeLengthRootBits = 7;
    /** Room for a table: its first level and, at most, a second-level table of codes 15 bits long
        behind each entry of its alphabet. */
    static constexpr size_t literalTableSize = (size_t { 1 } << literalRootBits) + 288 * (size_t { 1 } << (15 - literalRootBits));
    static constexpr size_t distanceTableSize = (size_t { 1 } << distanceRootBits) + 32 * (size_t { 1 } << (15 - distanceRootBits));

    /** Goes on to the next block's header, or ends the stream after the final block. False when
        the stream used bits past the input's end. */
    bool endBlock() noexcept;
    bool readBlockHeader() noexcept;
    bool readStoredHeader() noexcept;
    bool readCodeLengths() noexcept;
    bool copyStored (const std::uint8_t* until) noexcept;
    /** Decodes the current block's symbols until the output reaches until (null: outEnd) or the
        block ends. */
    bool decodeSymbols (const std::uint8_t* until) noexcept;

    /** Makes at least count bits (at most 57) available, reading past the input's end as zeros
        that must never be used. False once more of them were read than a stream may need. */
    bool need (unsigned count) noexcept;
    std::uint32_t take (unsigned count) noexcept;

    const std::uint8_t* in;
    const std::uint8_t* const inEnd;
    std::uint8_t* const window;
    std::uint8_t* const windowEnd;
    const size_t outputSize;
    /** The output's offset of the window's first byte. */
    size_t windowStart = 0;
    std::uint8_t* out;
    /** The end of what the window may receive: its own, or the output's. */
    std::uint8_t* outEnd;

    /** The bits read but not yet used, the first in the lowest bit; above them, the bits of bytes
        not yet counted in, or zeros. */
    std::uint64_t bits = 0;
    unsigned bitCount = 0;
    /** Bytes of zeros put into bits past the input's end. */
    unsigned zerosPastEnd = 0;

    Block block = Block::header;
    bool hasFailed = false;
    bool isFinalBlock = false;
    bool hasFixedTables = false;
    size_t storedLeft = 0;

    /** Literal/length and distance codes of the current block (see the entries in the source). */
    std::array<std::uint32_t, literalTableSize> literalTable {};
    std::array<std::uint32_t, distanceTableSize> distanceTable {};
};
