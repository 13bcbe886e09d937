#include "TypedNumber.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace torvel
{
namespace
{
bool isTypedSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isDigit (char c) noexcept
{
    return c >= '0' && c <= '9';
}

bool isMark (char c) noexcept
{
    return c == '.' || c == ',';
}

char lowerAscii (char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<char> (c - 'A' + 'a') : c;
}

const char* skipSpaces (const char* p) noexcept
{
    while (isTypedSpace (*p))
        ++p;
    return p;
}

/** The end of a text without the white space at its end. */
const char* endWithoutSpaces (const char* start, const char* end) noexcept
{
    while (end > start && isTypedSpace (end[-1]))
        --end;
    return end;
}

/** The digits of a number in the order written, kept as "0.d1d2d3..." with the decimal exponent
    of that form: the first significant digits (enough for any float and double, with one more
    that stands for any non-zero digit cut off, so that rounding sees it), and where they stand. */
class Digits
{
public:
    void add (char digit) noexcept
    {
        ++numDigits;
        if (numSignificant == 0 && digit == '0')
            return;
        if (numSignificant == 0)
            firstSignificant = numDigits - 1;
        if (numSignificant < maxKept)
            kept[numSignificant] = digit;
        else if (digit != '0')
            kept[maxKept] = '1';
        ++numSignificant;
    }

    std::size_t count() const noexcept { return numDigits; }
    bool isZero() const noexcept { return numSignificant == 0; }

    /** The decimal exponent e of 0.d1d2d3... x 10^e when the first wholeDigits digits are whole. */
    std::int64_t exponentOfFirst (std::size_t wholeDigits) const noexcept
    {
        return static_cast<std::int64_t> (wholeDigits) - static_cast<std::int64_t> (firstSignificant);
    }

    /** The number 0.d1d2d3... x 10^exponent, for an exponent that keeps it near the float range. */
    double value (std::int64_t exponent) const noexcept
    {
        // "0." + the kept digits + the cut-off digit + "e" + a sign and at most four digits.
        char text[maxKept + 16] = { '0', '.' };
        std::size_t length = 2;
        const auto numKept = numSignificant < maxKept ? numSignificant : maxKept;
        std::memcpy (text + length, kept, numKept);
        length += numKept;
        if (numSignificant > maxKept && kept[maxKept] == '1')
            text[length++] = '1';
        text[length++] = 'e';
        const auto written = std::to_chars (text + length, text + sizeof (text), exponent);
        double number = 0.0;
        std::from_chars (text, written.ptr, number);
        return number;
    }

private:
    // Seventeen significant digits tell any two doubles apart; a few more keep the rounding of
    // the cut-off ones exact in all but contrived texts.
    static constexpr std::size_t maxKept = 40;
    char kept[maxKept + 1] = {};
    std::size_t numDigits = 0;
    std::size_t numSignificant = 0;
    std::size_t firstSignificant = 0;
};

/** Reads the digits, with their marks, from p on; p is left after them. False when they do not
    follow the grammar (no digit, groups not of three, two kinds of group mark). */
bool readDigits (const char*& p, Digits& digits, std::size_t& wholeDigits, bool& isGrouped) noexcept
{
    const auto readRun = [&] {
        std::size_t length = 0;
        for (; isDigit (*p); ++p, ++length)
            digits.add (*p);
        return length;
    };

    // A decimal mark before the digits: all of them are the fraction.
    if (isMark (*p) && isDigit (p[1]))
    {
        ++p;
        readRun();
        wholeDigits = 0;
        return true;
    }

    const auto firstRun = readRun();
    if (firstRun == 0)
        return false;

    constexpr std::size_t groupSize = 3;
    std::size_t numMarks = 0;
    std::size_t lastRun = firstRun;
    char groupMark = 0;
    char lastMark = 0;
    bool areGroupsOfThree = firstRun <= groupSize;
    while (isMark (*p) && isDigit (p[1]))
    {
        // The mark before this one, and the run between them, turn out to be inner ones.
        if (numMarks == 0)
            groupMark = *p;
        else if (lastMark != groupMark || lastRun != groupSize)
            areGroupsOfThree = false;
        lastMark = *p;
        ++numMarks;
        ++p;
        lastRun = readRun();
    }

    if (numMarks == 0)
    {
        wholeDigits = digits.count();
        return true;
    }
    if (numMarks == 1)
    {
        wholeDigits = firstRun;
        return true;
    }

    isGrouped = true;
    if (! areGroupsOfThree)
        return false;
    if (lastMark != groupMark)
    {
        wholeDigits = digits.count() - lastRun;
        return true;
    }
    wholeDigits = digits.count();
    return lastRun == groupSize;
}

/** Reads an exponent from p on, if there is one; p is left after it. Nothing past the text's end
    is looked at. Its size is held at a bound beyond the length of any text, so that the count of
    digits before it can never bring a held exponent back into the float range, and no exponent
    wraps. */
std::int64_t readExponent (const char*& p) noexcept
{
    if (*p != 'e' && *p != 'E')
        return 0;
    const bool hasSign = p[1] == '+' || p[1] == '-';
    if (! isDigit (p[hasSign ? 2 : 1]))
        return 0;

    const bool isNegative = p[1] == '-';
    p += hasSign ? 2 : 1;
    constexpr std::int64_t bound = 1000000000000000;
    std::int64_t exponent = 0;
    for (; isDigit (*p); ++p)
        if (exponent < bound)
            exponent = exponent * 10 + (*p - '0');
    return isNegative ? -exponent : exponent;
}

/** The factor of the unit from start to end: 1 for none, 0 for one the parameter does not name. */
double unitFactor (const char* start, const char* end, TypedNumber::Units units) noexcept
{
    const auto length = static_cast<std::size_t> (end - start);
    if (length == 0)
        return 1.0;

    for (std::size_t index = 0; index < units.count; ++index)
    {
        const auto& unit = units.first[index];
        if (std::strlen (unit.spelling) != length)
            continue;
        bool isSame = true;
        for (std::size_t at = 0; at < length && isSame; ++at)
            isSame = lowerAscii (start[at]) == lowerAscii (unit.spelling[at]);
        if (isSame)
            return unit.factor;
    }
    return 0.0;
}

bool fitsAFloat (double number) noexcept
{
    return std::abs (number) <= static_cast<double> (std::numeric_limits<float>::max());
}
} // namespace

std::optional<TypedNumber::Reading> TypedNumber::read (const juce::String& text, Units units) noexcept
{
    const char* p = skipSpaces (text.toRawUTF8());
    Reading reading;
    if (*p == '+' || *p == '-')
        reading.sign = *p++;

    Digits digits;
    std::size_t wholeDigits = 0;
    if (! readDigits (p, digits, wholeDigits, reading.isGrouped))
        return std::nullopt;
    const auto exponent = readExponent (p);

    const char* unitStart = skipSpaces (p);
    const char* unitEnd = endWithoutSpaces (unitStart, unitStart + std::strlen (unitStart));
    const double factor = unitFactor (unitStart, unitEnd, units);
    if (factor == 0.0)
        return std::nullopt;

    if (! digits.isZero())
    {
        // The number lies from 10^(e - 1) up to 10^e: beyond the float range from e = 40 on (and
        // from 3.4e38 exactly), 0 as a float below e = -50.
        constexpr std::int64_t beyondFloats = 40;
        constexpr std::int64_t belowFloats = -50;
        const auto exponentOfFirst = digits.exponentOfFirst (wholeDigits) + exponent;
        if (exponentOfFirst >= beyondFloats)
            return std::nullopt;
        if (exponentOfFirst > belowFloats)
        {
            const double number = digits.value (exponentOfFirst);
            if (! fitsAFloat (number) || ! fitsAFloat (number * factor))
                return std::nullopt;
            reading.value = number * factor;
        }
    }

    if (reading.sign == '-')
        reading.value = -reading.value;
    return reading;
}

std::optional<TypedNumber::Reading> TypedNumber::read (const juce::String& text) noexcept
{
    return read (text, Units {});
}

std::optional<int> TypedNumber::readWhole (const juce::String& text) noexcept
{
    const char* p = skipSpaces (text.toRawUTF8());
    if (! isDigit (*p))
        return std::nullopt;

    constexpr std::int64_t largest = std::numeric_limits<int>::max();
    std::int64_t whole = 0;
    for (; isDigit (*p); ++p)
    {
        whole = whole * 10 + (*p - '0');
        if (whole > largest)
            return std::nullopt;
    }

    if (*skipSpaces (p) != 0)
        return std::nullopt;
    return static_cast<int> (whole);
}

juce::String TypedNumber::trimmed (const juce::String& text)
{
    const char* start = skipSpaces (text.toRawUTF8());
    const char* end = endWithoutSpaces (start, start + std::strlen (start));
    return juce::String::fromUTF8 (start, static_cast<int> (end - start));
}

bool TypedNumber::isWord (const juce::String& text, const juce::String& word)
{
    return trimmed (text).equalsIgnoreCase (word);
}
} // namespace torvel
