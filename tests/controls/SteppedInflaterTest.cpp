// The skin decoder's inflater against zlib: what zlib's deflate writes, at every level and strategy
// and with flushes in between, comes back byte for byte, a step at a time, each step giving the
// bytes asked for and at most two literals and a match more, into a window as large as the output
// or into a small one slid on between steps; data that is no valid stream fails, and nothing is
// written past the room given.
#include "controls/SteppedInflater.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

/** Data of several kinds, each about as long as a row band of a skin image or longer. */
Bytes makeData (int kind, size_t size)
{
    std::mt19937 random (static_cast<std::mt19937::result_type> (kind + 1));
    Bytes data (size);
    for (size_t at = 0; at < size; ++at)
    {
        switch (kind)
        {
            case 0: // noise: mostly literals
                data[at] = static_cast<std::uint8_t> (random());
                break;
            case 1: // runs of one byte: matches at distance 1
                data[at] = static_cast<std::uint8_t> ((at / 300) % 5);
                break;
            case 2: // patterns of two to seven bytes: matches shorter than a word
                data[at] = static_cast<std::uint8_t> (at % (2 + (at / 5000) % 6));
                break;
            default: // rows of pixels that repeat with small changes: long matches far back
                data[at] = static_cast<std::uint8_t> ((at % 857) / 3 + ((random() % 16) == 0 ? 1 : 0));
                break;
        }
    }
    return data;
}

struct Compression
{
    int level;
    int strategy;
    /** Bytes between flushes (0: none), and which flush. */
    size_t flushEvery;
    int flush;
};

/** data compressed by zlib as a raw deflate stream. */
Bytes deflated (const Bytes& data, const Compression& compression)
{
    z_stream stream {};
    EXPECT_EQ (deflateInit2 (&stream, compression.level, Z_DEFLATED, -MAX_WBITS, 9, compression.strategy), Z_OK);
    Bytes out (deflateBound (&stream, static_cast<uLong> (data.size())) + 1024);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt> (out.size());
    size_t at = 0;
    do
    {
        const auto piece = compression.flushEvery == 0 ? data.size() - at : std::min (compression.flushEvery, data.size() - at);
        stream.next_in = const_cast<std::uint8_t*> (data.data() + at);
        stream.avail_in = static_cast<uInt> (piece);
        at += piece;
        EXPECT_NE (deflate (&stream, at == data.size() ? Z_FINISH : compression.flush), Z_STREAM_ERROR);
    } while (at < data.size());
    out.resize (stream.total_out);
    deflateEnd (&stream);
    return out;
}

/** Writes the bits of a stream made by hand, the first in the lowest bit of each byte. */
class BitWriter
{
public:
    /** value's count lowest bits, lowest first (header fields and extra bits). */
    void bits (unsigned value, unsigned count)
    {
        for (unsigned bit = 0; bit < count; ++bit)
            put ((value >> bit) & 1);
    }

    /** A Huffman code of length bits, its highest bit first. */
    void code (unsigned value, unsigned length)
    {
        for (unsigned bit = length; bit-- > 0;)
            put ((value >> bit) & 1);
    }

    Bytes bytes;

private:
    void put (unsigned bit)
    {
        if (used % 8 == 0)
            bytes.push_back (0);
        bytes.back() = static_cast<std::uint8_t> (bytes.back() | (bit << (used % 8)));
        ++used;
    }

    size_t used = 0;
};

/** What the inflater makes of stream with room for room bytes, in one step to the end; the
    bytes past the room must stay as they were. */
SteppedInflater::Result inflateWhole (const Bytes& stream, size_t room, Bytes& output)
{
    constexpr std::uint8_t untouched = 0xa5;
    constexpr size_t guard = 64;
    output.assign (room + guard, untouched);
    SteppedInflater inflater (stream.data(), stream.size(), output.data(), room, room);
    const auto result = inflater.inflateTo (room);
    EXPECT_TRUE (std::all_of (output.begin() + static_cast<std::ptrdiff_t> (room), output.end(), [] (std::uint8_t byte) { return byte == untouched; }))
        << "a byte was written past the room";
    output.resize (inflater.produced());
    return result;
}
} // namespace

TEST (SteppedInflater, WhatZlibWritesComesBackStepByStep)
{
    const Compression compressions[] = {
        { 0, Z_DEFAULT_STRATEGY, 0, Z_NO_FLUSH }, // stored blocks
        { 1, Z_DEFAULT_STRATEGY, 0, Z_NO_FLUSH },
        { 6, Z_DEFAULT_STRATEGY, 0, Z_NO_FLUSH }, // libpng's and JUCE's writer's
        { 9, Z_FILTERED, 0, Z_NO_FLUSH },
        { 6, Z_HUFFMAN_ONLY, 0, Z_NO_FLUSH },
        { 6, Z_RLE, 0, Z_NO_FLUSH },
        { 6, Z_FIXED, 0, Z_NO_FLUSH },                 // the fixed codes
        { 6, Z_DEFAULT_STRATEGY, 7001, Z_SYNC_FLUSH }, // empty stored blocks in between
        { 9, Z_DEFAULT_STRATEGY, 20000, Z_FULL_FLUSH },
    };
    constexpr size_t size = 150000;
    for (int kind = 0; kind < 4; ++kind)
    {
        const auto data = makeData (kind, size);
        for (const auto& compression : compressions)
        {
            const auto stream = deflated (data, compression);
            // A byte at a time, a skin image's row, large steps, and all at once; into the whole
            // output, and into a window that holds what back references may read and two steps.
            for (const size_t step : { size_t { 1 }, size_t { 857 }, size_t { 65536 }, size })
                for (const bool isSliding : { false, true })
                {
                    SCOPED_TRACE ("data " + std::to_string (kind) + ", level " + std::to_string (compression.level) + ", strategy " + std::to_string (compression.strategy) + ", flush every " + std::to_string (compression.flushEvery) + ", steps of " + std::to_string (step) + (isSliding ? ", sliding" : ""));
                    const auto windowSize = isSliding ? std::min (size, SteppedInflater::maxDistance + 2 * step + SteppedInflater::stepRoom) : size;
                    Bytes window (windowSize);
                    SteppedInflater inflater (stream.data(), stream.size(), window.data(), window.size(), size);
                    auto result = SteppedInflater::Result::more;
                    size_t target = 0;
                    size_t checked = 0;
                    bool isEachStepRight = true;
                    bool isEachByteRight = true;
                    while (result == SteppedInflater::Result::more && isEachStepRight)
                    {
                        target += step;
                        if (! inflater.fits (target))
                            inflater.slide (checked);
                        isEachStepRight = inflater.fits (target);
                        result = inflater.inflateTo (target);
                        if (result == SteppedInflater::Result::more)
                            isEachStepRight = isEachStepRight && inflater.produced() >= target && inflater.produced() <= target + SteppedInflater::maxOvershoot;
                        for (; checked < inflater.produced() && isEachByteRight; ++checked)
                            isEachByteRight = *inflater.at (checked) == data[checked];
                    }
                    EXPECT_TRUE (isEachStepRight) << "a step gave " << inflater.produced() << " bytes, asked for " << target;
                    ASSERT_EQ (result, SteppedInflater::Result::done);
                    EXPECT_EQ (inflater.produced(), size);
                    EXPECT_TRUE (isEachByteRight) << "byte " << checked - 1 << " differs";
                }
        }
    }
}

TEST (SteppedInflater, DataThatIsNoValidStreamFails)
{
    const auto data = makeData (3, 20000);
    const auto stream = deflated (data, { 6, Z_DEFAULT_STRATEGY, 0, Z_NO_FLUSH });

    // A final block of fixed codes: a match of 3 at distance 1 before any byte, then the end.
    BitWriter reachingBack;
    reachingBack.bits (1, 1);
    reachingBack.bits (1, 2);
    reachingBack.code (1, 7); // length symbol 257: 3
    reachingBack.code (0, 5); // distance symbol 0: 1
    reachingBack.code (0, 7); // end of block

    // A final block of dynamic codes whose code length code gives each of its 19 symbols 1 bit.
    BitWriter oversubscribed;
    oversubscribed.bits (1, 1);
    oversubscribed.bits (2, 2);
    oversubscribed.bits (0, 5);
    oversubscribed.bits (0, 5);
    oversubscribed.bits (15, 4);
    for (int symbol = 0; symbol < 19; ++symbol)
        oversubscribed.bits (1, 3);

    // A final block of dynamic codes whose only literal/length code, the end of block's, is 2
    // bits long: half the codes are left out, which zlib refuses. The code length code is 0: 1
    // bit, 2 and 18: 2 bits; the lengths are 256 zeros, 2, and 0 for the one distance code.
    BitWriter incomplete;
    incomplete.bits (1, 1);
    incomplete.bits (2, 2);
    incomplete.bits (0, 5);
    incomplete.bits (0, 5);
    incomplete.bits (12, 4);
    for (const unsigned length : { 0u, 0u, 2u, 1u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 2u })
        incomplete.bits (length, 3);
    incomplete.code (3, 2); // 18: 138 zeros
    incomplete.bits (127, 7);
    incomplete.code (3, 2); // 18: 118 zeros
    incomplete.bits (107, 7);
    incomplete.code (2, 2); // 2
    incomplete.code (0, 1); // 0
    incomplete.code (0, 2); // end of block

    struct Case
    {
        const char* what;
        Bytes stream;
        size_t room;
    } const cases[] = {
        { "nothing at all", {}, 100 },
        { "the reserved block type", { 0x07, 0, 0, 0 }, 100 },
        { "a stored block whose length is not its complement's", { 0x01, 0x05, 0x00, 0x00, 0x00, 1, 2, 3, 4, 5 }, 100 },
        { "a match reaching back before the first byte", reachingBack.bytes, 100 },
        { "an oversubscribed code length code", oversubscribed.bytes, 100 },
        { "an incomplete literal/length code", incomplete.bytes, 100 },
        { "a stream with more bytes than the room", stream, data.size() - 1 },
        { "a stream cut at its first byte", Bytes (stream.begin(), stream.begin() + 1), data.size() },
        { "a stream cut in the middle", Bytes (stream.begin(), stream.begin() + static_cast<std::ptrdiff_t> (stream.size() / 2)), data.size() },
        { "a stream cut before its last byte", Bytes (stream.begin(), stream.end() - 1), data.size() },
    };

    Bytes output;
    ASSERT_EQ (inflateWhole (stream, data.size(), output), SteppedInflater::Result::done);
    EXPECT_TRUE (output == data);
    for (const auto& c : cases)
        EXPECT_EQ (inflateWhole (c.stream, c.room, output), SteppedInflater::Result::failed) << c.what;
}
