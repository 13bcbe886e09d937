#include "SteppedInflater.h"

#include <algorithm>
#include <cstring>

namespace
{
using uint8 = std::uint8_t;
using uint32 = std::uint32_t;
using uint64 = std::uint64_t;

// A decoding table entry: bits 0-4 hold the bits to take for it (the code and the extra bits that
// follow it), bits 5-8 the code's length (both levels together; in a pointer to a second-level
// table, that table's index bits), bits 12-15 flags that say what it is, and bits 16-31 the value:
// a literal byte, the base of a length or distance, or where a second-level table starts. An
// entry without flags is a literal (or, in the table of code length codes, a code length).
enum Flags : uint32
{
    /** A length, in the literal table, or a distance. */
    isBase = 1u << 12,
    isEndOfBlock = 1u << 13,
    isInvalid = 1u << 14,
    isSecondLevel = 1u << 15,
    notLiteral = isBase | isEndOfBlock | isInvalid | isSecondLevel
};

/** An entry before its code's length is known: the extra bits count towards the bits to take. */
constexpr uint32 makeEntry (uint32 flags, uint32 value, uint32 extraBits) noexcept
{
    return (value << 16) | flags | extraBits;
}
constexpr uint32 withCodeLength (uint32 entry, uint32 codeLength) noexcept
{
    return entry + codeLength + (codeLength << 5);
}
constexpr uint32 bitsToTake (uint32 entry) noexcept
{
    return entry & 31;
}
constexpr uint32 codeLengthOf (uint32 entry) noexcept
{
    return (entry >> 5) & 15;
}
constexpr uint32 valueOf (uint32 entry) noexcept
{
    return entry >> 16;
}
constexpr bool isLiteral (uint32 entry) noexcept
{
    return (entry & notLiteral) == 0;
}
constexpr uint32 invalidEntry = makeEntry (isInvalid, 0, 0);

constexpr unsigned maxCodeLength = 15;
constexpr unsigned literalSymbols = 288;
constexpr unsigned distanceSymbols = 32;
constexpr unsigned codeLengthSymbols = 19;
constexpr unsigned endOfBlockSymbol = 256;
constexpr size_t maxMatch = 258;
constexpr size_t wordBytes = 8;
// The fast loop writes up to two literals and a match, copied four words at a time.
static_assert (SteppedInflater::stepRoom >= 2 + maxMatch + 4 * wordBytes && SteppedInflater::maxOvershoot == 2 + maxMatch);
/** A stream never needs a bit of these; more of them means it is cut short. */
constexpr unsigned maxZerosPastEnd = 8;

constexpr uint32 lengthBases[] = { 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258 };
constexpr uint32 lengthExtraBits[] = { 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0 };
constexpr uint32 distanceBases[] = { 1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577 };
constexpr uint32 distanceExtraBits[] = { 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13 };
/** The order in which a block header gives the code length code's lengths. */
constexpr uint8 codeLengthOrder[codeLengthSymbols] = { 16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15 };

/** The code lengths of the fixed codes (RFC 1951, 3.2.6): literals 0-143 in 8 bits, 144-255 in
    9, the end of block and lengths 256-279 in 7, 280-287 in 8; every distance in 5. */
constexpr uint8 fixedLiteralLength (unsigned symbol) noexcept
{
    if (symbol < 144)
        return 8;
    if (symbol < endOfBlockSymbol)
        return 9;
    if (symbol < 280)
        return 7;
    return 8;
}
constexpr std::array<uint8, literalSymbols> fixedLiteralLengths = [] {
    std::array<uint8, literalSymbols> lengths {};
    for (unsigned symbol = 0; symbol < literalSymbols; ++symbol)
        lengths[symbol] = fixedLiteralLength (symbol);
    return lengths;
}();
constexpr std::array<uint8, distanceSymbols> fixedDistanceLengths = [] {
    std::array<uint8, distanceSymbols> lengths {};
    for (auto& length : lengths)
        length = 5;
    return lengths;
}();

/** The entry of each symbol, before its code's length is known. */
constexpr uint32 literalEntry (unsigned symbol) noexcept
{
    if (symbol < endOfBlockSymbol)
        return makeEntry (0, symbol, 0);
    if (symbol == endOfBlockSymbol)
        return makeEntry (isEndOfBlock, 0, 0);
    const auto index = symbol - endOfBlockSymbol - 1;
    return index < std::size (lengthBases) ? makeEntry (isBase, lengthBases[index], lengthExtraBits[index]) : invalidEntry;
}
constexpr std::array<uint32, literalSymbols> literalEntries = [] {
    std::array<uint32, literalSymbols> entries {};
    for (unsigned symbol = 0; symbol < literalSymbols; ++symbol)
        entries[symbol] = literalEntry (symbol);
    return entries;
}();
constexpr std::array<uint32, distanceSymbols> distanceEntries = [] {
    std::array<uint32, distanceSymbols> entries {};
    for (unsigned symbol = 0; symbol < distanceSymbols; ++symbol)
        entries[symbol] = symbol < std::size (distanceBases) ? makeEntry (isBase, distanceBases[symbol], distanceExtraBits[symbol]) : invalidEntry;
    return entries;
}();
constexpr std::array<uint32, codeLengthSymbols> codeLengthEntries = [] {
    std::array<uint32, codeLengthSymbols> entries {};
    for (unsigned symbol = 0; symbol < codeLengthSymbols; ++symbol)
        entries[symbol] = makeEntry (0, symbol, 0);
    return entries;
}();

/** code's lowest length bits (at most 16) in reverse order: the order the stream gives them in. */
constexpr uint32 reversed (uint32 code, unsigned length) noexcept
{
    code = ((code & 0x5555u) << 1) | ((code >> 1) & 0x5555u);
    code = ((code & 0x3333u) << 2) | ((code >> 2) & 0x3333u);
    code = ((code & 0x0f0fu) << 4) | ((code >> 4) & 0x0f0fu);
    code = ((code & 0x00ffu) << 8) | ((code >> 8) & 0x00ffu);
    return code >> (16 - length);
}

/** The entry of the code that the lowest bits of bits begin with. */
inline uint32 lookUp (const uint32* table, uint64 bits, unsigned rootBits) noexcept
{
    auto entry = table[bits & ((uint64 { 1 } << rootBits) - 1)];
    if ((entry & isSecondLevel) != 0)
        entry = table[valueOf (entry) + ((bits >> rootBits) & ((uint64 { 1 } << codeLengthOf (entry)) - 1))];
    return entry;
}

/** Fills table (room for capacity entries) for the canonical code of the lengths of symbolCount
    symbols, the entry of each symbol taken from entries. Codes up to rootBits long are looked up at once;
    each longer one in the second-level table of its first rootBits bits. False for lengths that
    give no code: over-subscribed, or incomplete where zlib refuses that too (everywhere but a
    single code of one bit). Without any code, every entry is invalid. */
bool buildTable (uint32* table, size_t capacity, const uint8* lengths, unsigned symbolCount, unsigned rootBits, bool mayBeIncomplete, const uint32* entries) noexcept
{
    std::array<unsigned, maxCodeLength + 1> counts {};
    for (unsigned symbol = 0; symbol < symbolCount; ++symbol)
        ++counts[lengths[symbol]];
    counts[0] = 0;

    const size_t rootSize = size_t { 1 } << rootBits;
    unsigned longest = 0;
    int left = 1;
    for (unsigned length = 1; length <= maxCodeLength; ++length)
    {
        if (counts[length] != 0)
            longest = length;
        left = left * 2 - static_cast<int> (counts[length]);
        if (left < 0)
            return false;
    }
    const bool isComplete = left == 0;
    if (! isComplete && longest != 0 && ! (mayBeIncomplete && longest == 1))
        return false;
    // A complete code fills every entry; in another, the entries no code fills are invalid.
    if (! isComplete)
        std::fill (table, table + rootSize, invalidEntry);
    if (longest == 0)
        return true;

    // The symbols by length, then by value: the order of their canonical codes.
    std::array<unsigned, maxCodeLength + 2> offsets {};
    for (unsigned length = 1; length <= maxCodeLength; ++length)
        offsets[length + 1] = offsets[length] + counts[length];
    const auto used = offsets[maxCodeLength + 1];
    std::array<std::uint16_t, literalSymbols> sorted {};
    for (unsigned symbol = 0; symbol < symbolCount; ++symbol)
        if (lengths[symbol] != 0)
            sorted[offsets[lengths[symbol]]++] = static_cast<std::uint16_t> (symbol);

    std::array<uint32, maxCodeLength + 1> nextCode {};
    uint32 code = 0;
    for (unsigned length = 1; length <= maxCodeLength; ++length)
    {
        code = (code + counts[length - 1]) << 1;
        nextCode[length] = code;
    }
    std::array<uint32, literalSymbols> codes {};
    for (unsigned index = 0; index < used; ++index)
        codes[index] = nextCode[lengths[sorted[index]]]++;

    size_t nextFree = rootSize;
    uint32 currentTop = ~uint32 { 0 };
    size_t subStart = 0;
    unsigned subBits = 0;
    for (unsigned index = 0; index < used; ++index)
    {
        const unsigned length = lengths[sorted[index]];
        const auto entry = withCodeLength (entries[sorted[index]], length);
        if (length <= rootBits)
        {
            for (auto at = reversed (codes[index], length); at < rootSize; at += uint32 { 1 } << length)
                table[at] = entry;
            continue;
        }

        // Codes longer than the root share a second-level table with those of the same first
        // bits; in canonical order they follow one another, the longest last.
        const auto top = codes[index] >> (length - rootBits);
        if (top != currentTop)
        {
            currentTop = top;
            subBits = 0;
            for (auto ahead = index; ahead < used && codes[ahead] >> (lengths[sorted[ahead]] - rootBits) == top; ++ahead)
                subBits = std::max (subBits, lengths[sorted[ahead]] - rootBits);
            subStart = nextFree;
            nextFree += size_t { 1 } << subBits;
            if (nextFree > capacity)
                return false;
            if (! isComplete)
                std::fill (table + subStart, table + nextFree, invalidEntry);
            table[reversed (top, rootBits)] = makeEntry (isSecondLevel, static_cast<uint32> (subStart), 0) | (subBits << 5);
        }
        for (auto at = reversed (codes[index], length) >> rootBits; at < (uint32 { 1 } << subBits); at += uint32 { 1 } << (length - rootBits))
            table[subStart + at] = entry;
    }
    return true;
}

inline uint64 loadWord (const uint8* from) noexcept
{
    uint64 word;
    std::memcpy (&word, from, sizeof (word));
    if constexpr (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__)
        word = __builtin_bswap64 (word);
    return word;
}

inline void copyWord (uint8* to, const uint8* from) noexcept
{
    std::memcpy (to, from, wordBytes);
}
} // namespace

SteppedInflater::SteppedInflater (const std::uint8_t* stream, size_t streamSize, std::uint8_t* outputWindow, size_t windowSize, size_t totalOutput) noexcept
    : in (stream)
    , inEnd (stream + streamSize)
    , window (outputWindow)
    , windowEnd (outputWindow + windowSize)
    , outputSize (totalOutput)
    , out (outputWindow)
    , outEnd (outputWindow + std::min (windowSize, totalOutput))
{
}

bool SteppedInflater::fits (size_t target) const noexcept
{
    const auto windowSize = static_cast<size_t> (windowEnd - window);
    if (target >= outputSize)
        return outputSize - windowStart <= windowSize;
    return target + stepRoom <= windowStart + windowSize;
}

void SteppedInflater::slide (size_t keepFrom) noexcept
{
    const auto made = produced();
    const auto keep = std::min (keepFrom, made - std::min (made, maxDistance));
    if (keep <= windowStart)
        return;
    const auto kept = made - keep;
    std::memmove (window, at (keep), kept);
    windowStart = keep;
    out = window + kept;
    outEnd = window + std::min (static_cast<size_t> (windowEnd - window), outputSize - windowStart);
}

bool SteppedInflater::need (unsigned count) noexcept
{
    while (bitCount < count)
    {
        // Bits above bitCount are either zeros or those of the very bytes read here.
        if (in < inEnd)
            bits |= uint64 { *in++ } << bitCount;
        else if (++zerosPastEnd > maxZerosPastEnd)
            return false;
        bitCount += 8;
    }
    return true;
}

std::uint32_t SteppedInflater::take (unsigned count) noexcept
{
    const auto value = static_cast<uint32> (bits & ((uint64 { 1 } << count) - 1));
    bits >>= count;
    bitCount -= count;
    return value;
}

SteppedInflater::Result SteppedInflater::inflateTo (size_t target) noexcept
{
    const bool isToTheEnd = target >= outputSize;
    if (! isToTheEnd && target <= produced())
        target = produced();
    // Never past the window, whatever was asked.
    const auto* const until = isToTheEnd ? nullptr : std::min<const std::uint8_t*> (at (target), outEnd);
    while (block != Block::ended && (until == nullptr || out < until))
    {
        bool isFine = true;
        switch (block)
        {
            case Block::header:
                isFine = readBlockHeader();
                break;
            case Block::stored:
                isFine = copyStored (until);
                break;
            case Block::coded:
                isFine = decodeSymbols (until);
                break;
            case Block::ended:
                break;
        }
        if (! isFine)
        {
            hasFailed = true;
            block = Block::ended;
        }
    }
    if (hasFailed)
        return Result::failed;
    return block == Block::ended ? Result::done : Result::more;
}

bool SteppedInflater::endBlock() noexcept
{
    if (! isFinalBlock)
    {
        block = Block::header;
        return true;
    }
    block = Block::ended;
    // The bits used must all have been the stream's.
    return bitCount >= 8 * zerosPastEnd;
}

bool SteppedInflater::readBlockHeader() noexcept
{
    if (! need (3))
        return false;
    isFinalBlock = take (1) != 0;
    switch (take (2))
    {
        case 0:
            return readStoredHeader();
        case 1:
            if (! hasFixedTables)
            {
                if (! buildTable (literalTable.data(), literalTable.size(), fixedLiteralLengths.data(), literalSymbols, literalRootBits, true, literalEntries.data()) || ! buildTable (distanceTable.data(), distanceTable.size(), fixedDistanceLengths.data(), distanceSymbols, distanceRootBits, true, distanceEntries.data()))
                    return false;
                hasFixedTables = true;
            }
            block = Block::coded;
            return true;
        case 2:
            hasFixedTables = false;
            if (! readCodeLengths())
                return false;
            block = Block::coded;
            return true;
        default:
            return false;
    }
}

bool SteppedInflater::readStoredHeader() noexcept
{
    // A stored block starts at the next byte: what the bit buffer holds of whole bytes goes back.
    take (bitCount & 7);
    const auto buffered = bitCount / 8;
    if (buffered < zerosPastEnd)
        return false;
    in -= buffered - zerosPastEnd;
    bits = 0;
    bitCount = 0;
    zerosPastEnd = 0;

    constexpr size_t headerBytes = 4;
    if (static_cast<size_t> (inEnd - in) < headerBytes)
        return false;
    const auto length = static_cast<unsigned> (in[0] | (in[1] << 8));
    const auto complement = static_cast<unsigned> (in[2] | (in[3] << 8));
    if (length != (~complement & 0xffffu))
        return false;
    in += headerBytes;
    storedLeft = length;
    block = Block::stored;
    return true;
}

bool SteppedInflater::copyStored (const std::uint8_t* until) noexcept
{
    auto count = storedLeft;
    if (until != nullptr)
        count = std::min (count, static_cast<size_t> (until - out));
    if (count > static_cast<size_t> (inEnd - in) || count > static_cast<size_t> (outEnd - out))
        return false;
    std::memcpy (out, in, count);
    in += count;
    out += count;
    storedLeft -= count;
    return storedLeft != 0 || endBlock();
}

bool SteppedInflater::readCodeLengths() noexcept
{
    constexpr unsigned maxLiteralCodes = 286;
    constexpr unsigned maxDistanceCodes = 30;
    if (! need (14))
        return false;
    const auto literalCount = take (5) + 257;
    const auto distanceCount = take (5) + 1;
    const auto codeLengthCount = take (4) + 4;
    if (literalCount > maxLiteralCodes || distanceCount > maxDistanceCodes)
        return false;

    std::array<uint8, codeLengthSymbols> codeLengthLengths {};
    for (unsigned index = 0; index < codeLengthCount; ++index)
    {
        if (! need (3))
            return false;
        codeLengthLengths[codeLengthOrder[index]] = static_cast<uint8> (take (3));
    }
    // The code length code is used once, before the other tables: the literal table holds it.
    if (! buildTable (literalTable.data(), literalTable.size(), codeLengthLengths.data(), codeLengthSymbols, codeLengthRootBits, false, codeLengthEntries.data()))
        return false;

    std::array<uint8, maxLiteralCodes + maxDistanceCodes> lengths {};
    const auto total = literalCount + distanceCount;
    for (unsigned index = 0; index < total;)
    {
        // A code of at most 7 bits, and at most 7 bits for its repeat count.
        if (! need (14))
            return false;
        const auto entry = literalTable[bits & ((uint64 { 1 } << codeLengthRootBits) - 1)];
        const auto codeLength = codeLengthOf (entry);
        if (codeLength == 0)
            return false;
        take (codeLength);
        const auto symbol = valueOf (entry);
        if (symbol < 16)
        {
            lengths[index++] = static_cast<uint8> (symbol);
            continue;
        }

        uint8 repeated = 0;
        unsigned times = 0;
        if (symbol == 16)
        {
            if (index == 0)
                return false;
            repeated = lengths[index - 1];
            times = 3 + take (2);
        }
        else if (symbol == 17)
        {
            times = 3 + take (3);
        }
        else
        {
            times = 11 + take (7);
        }
        if (index + times > total)
            return false;
        std::fill (lengths.begin() + index, lengths.begin() + index + times, repeated);
        index += times;
    }
    if (bitCount < 8 * zerosPastEnd || lengths[endOfBlockSymbol] == 0)
        return false;

    return buildTable (literalTable.data(), literalTable.size(), lengths.data(), literalCount, literalRootBits, true, literalEntries.data()) && buildTable (distanceTable.data(), distanceTable.size(), lengths.data() + literalCount, distanceCount, distanceRootBits, true, distanceEntries.data());
}

bool SteppedInflater::decodeSymbols (const std::uint8_t* until) noexcept
{
    const auto* const literals = literalTable.data();
    const auto* const distances = distanceTable.data();

    // The fast loop: while a refill can read eight bytes at once, twice, and a whole match fits
    // after two literals, copied two words at a time. One refill gives the bits of three literals,
    // or of a whole match: a length code and its extra bits, a distance code and its extra bits, 48
    // at most. The next symbol's entry is looked up before a match is copied, so that the two
    // overlap.
    {
        constexpr size_t fastRoom = stepRoom;
        const uint8* fastEnd = static_cast<size_t> (outEnd - out) > fastRoom ? outEnd - fastRoom : out;
        if (until != nullptr && until < fastEnd)
            fastEnd = until;
        auto buffer = bits;
        auto count = bitCount;
        const auto* from = in;
        auto* to = out;
        const auto hasRoom = [&] { return to < fastEnd && static_cast<size_t> (inEnd - from) >= 2 * wordBytes; };
        const auto refill = [&] {
            buffer |= loadWord (from) << count;
            from += (63 - count) >> 3;
            count |= 56;
        };
        const auto takeEntry = [&] (uint32 entry) {
            const auto taken = bitsToTake (entry);
            buffer >>= taken;
            count -= taken;
        };
        // The extra bits of an entry just taken, from the buffer as it was before.
        const auto extraOf = [] (uint32 entry, uint64 before) {
            return static_cast<uint32> ((before & ((uint64 { 1 } << bitsToTake (entry)) - 1)) >> codeLengthOf (entry));
        };

        bool isFine = true;
        bool hasEnded = false;
        uint32 entry = 0;
        if (hasRoom())
        {
            refill();
            entry = lookUp (literals, buffer, literalRootBits);
        }
        while (hasRoom())
        {
            if (isLiteral (entry))
            {
                takeEntry (entry);
                *to++ = static_cast<uint8> (valueOf (entry));
                entry = lookUp (literals, buffer, literalRootBits);
                if (isLiteral (entry))
                {
                    takeEntry (entry);
                    *to++ = static_cast<uint8> (valueOf (entry));
                    entry = lookUp (literals, buffer, literalRootBits);
                    if (isLiteral (entry))
                    {
                        takeEntry (entry);
                        *to++ = static_cast<uint8> (valueOf (entry));
                        refill();
                        entry = lookUp (literals, buffer, literalRootBits);
                        continue;
                    }
                }
                // Bits for a whole match; the entry looked up stays as it is.
                refill();
            }
            if ((entry & isBase) == 0)
            {
                takeEntry (entry);
                isFine = (entry & isEndOfBlock) != 0;
                hasEnded = true;
                break;
            }

            auto before = buffer;
            takeEntry (entry);
            const auto length = valueOf (entry) + extraOf (entry, before);
            entry = lookUp (distances, buffer, distanceRootBits);
            before = buffer;
            takeEntry (entry);
            const auto distance = valueOf (entry) + extraOf (entry, before);
            if ((entry & isBase) == 0 || distance > static_cast<size_t> (to - window))
            {
                isFine = false;
                break;
            }
            refill();
            entry = lookUp (literals, buffer, literalRootBits);

            const auto* source = to - distance;
            auto* const matchEnd = to + length;
            if (distance >= wordBytes)
            {
                // Each word read lies wholly before the one written. Four words hold most matches.
                copyWord (to, source);
                copyWord (to + wordBytes, source + wordBytes);
                copyWord (to + 2 * wordBytes, source + 2 * wordBytes);
                copyWord (to + 3 * wordBytes, source + 3 * wordBytes);
                to += 4 * wordBytes;
                source += 4 * wordBytes;
                while (to < matchEnd)
                {
                    copyWord (to, source);
                    copyWord (to + wordBytes, source + wordBytes);
                    to += 2 * wordBytes;
                    source += 2 * wordBytes;
                }
            }
            else if (distance == 1)
            {
                const auto pattern = uint64 { *source } * 0x0101010101010101ull;
                do
                {
                    std::memcpy (to, &pattern, wordBytes);
                    to += wordBytes;
                } while (to < matchEnd);
            }
            else
            {
                do
                    *to++ = *source++;
                while (to < matchEnd);
            }
            to = matchEnd;
        }
        bits = buffer;
        bitCount = count;
        in = from;
        out = to;
        if (! isFine)
            return false;
        if (hasEnded)
            return endBlock();
    }

    // The slow loop, near the ends of the input and the output: each bit and byte checked.
    while (until == nullptr || out < until)
    {
        if (! need (maxCodeLength))
            return false;
        auto entry = lookUp (literals, bits, literalRootBits);
        auto codeLength = codeLengthOf (entry);
        if (codeLength == 0)
            return false;
        take (codeLength);
        const auto extraBits = bitsToTake (entry) - codeLength;
        if ((entry & isEndOfBlock) != 0)
            return endBlock();
        if (isLiteral (entry))
        {
            if (out == outEnd)
                return false;
            *out++ = static_cast<uint8> (valueOf (entry));
        }
        else if ((entry & isBase) != 0)
        {
            if (! need (5))
                return false;
            const auto length = valueOf (entry) + take (extraBits);
            if (! need (maxCodeLength))
                return false;
            entry = lookUp (distances, bits, distanceRootBits);
            codeLength = codeLengthOf (entry);
            if ((entry & isBase) == 0 || codeLength == 0)
                return false;
            take (codeLength);
            if (! need (13))
                return false;
            const auto distance = valueOf (entry) + take (bitsToTake (entry) - codeLength);
            if (distance > static_cast<size_t> (out - window) || length > static_cast<size_t> (outEnd - out))
                return false;
            for (uint32 index = 0; index < length; ++index, ++out)
                *out = *(out - distance);
        }
        else
        {
            return false;
        }
        if (bitCount < 8 * zerosPastEnd)
            return false;
    }
    return true;
}
