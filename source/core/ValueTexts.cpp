#include "ValueTexts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace torvel
{
juce::String integerForm (double value)
{
    // Truncation toward zero; values beyond the 32-bit range (none of our ranges reach them) are
    // held at its ends rather than overflowing, and a value that is not a number shows as 0.
    if (std::isnan (value))
        return juce::String (0);

    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    return juce::String (static_cast<int> (juce::jlimit (lowest, highest, value)));
}

juce::String decimalForm (double value, int decimalPlaces)
{
    return juce::String (value, decimalPlaces);
}

namespace
{
/** A text made readable by getFloatValue: its leading number with a decimal point for its
    decimal mark and without the marks that group its digits, the rest of the text as it was. */
struct ReadableText
{
    juce::String text;
    bool isGrouped = false;
    bool hasWellFormedGroups = true;
};

bool isDecimalMark (juce::juce_wchar c)
{
    return c == ',' || c == '.';
}

bool isAsciiDigit (juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

/** True when the first `end` of the digit groups that a number's marks separate are grouped in
    threes: a first group of one to three digits, then groups of three. */
bool areGroupsOfThree (const std::vector<std::string>& groups, std::size_t end)
{
    constexpr std::size_t groupSize = 3;
    if (groups[0].empty() || groups[0].size() > groupSize)
        return false;
    for (std::size_t group = 1; group < end; ++group)
        if (groups[group].size() != groupSize)
            return false;
    return true;
}

/** The text's leading number made readable. One pass over the text: a long one is read in time
    proportional to its length. */
ReadableText readable (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    if (*p == '+' || *p == '-')
        ++p;
    const auto digitsStart = p;

    // The digit groups, split at the marks between two digits.
    std::vector<std::string> groups (1);
    std::vector<char> marks;
    auto firstMark = p;
    for (;; ++p)
    {
        const auto c = *p;
        if (isAsciiDigit (c))
        {
            groups.back() += static_cast<char> (c);
            continue;
        }
        auto next = p;
        ++next;
        if (! isDecimalMark (c) || groups.back().empty() || ! isAsciiDigit (*next))
            break;
        if (marks.empty())
            firstMark = p;
        marks.push_back (static_cast<char> (c));
        groups.emplace_back();
    }

    // No mark, or one: a decimal point, or a decimal comma made one. So too a number grouped
    // otherwise than in threes, which then reads up to its second mark.
    const auto withDecimalComma = [&] (bool isWellFormed) {
        if (marks.empty() || marks.front() != ',')
            return ReadableText { text, false, isWellFormed };
        auto afterComma = firstMark;
        ++afterComma;
        return ReadableText { juce::String (text.getCharPointer(), firstMark) + "." + juce::String (afterComma), false, isWellFormed };
    };
    if (marks.size() < 2)
        return withDecimalComma (true);

    // Every mark but the last is the grouping one; the last is the decimal mark when it differs.
    const auto groupMark = marks.front();
    const bool hasOneGroupMark = std::all_of (marks.begin(), marks.end() - 1, [groupMark] (char mark) { return mark == groupMark; });
    const bool hasDecimalMark = marks.back() != groupMark;
    const auto wholeGroups = hasDecimalMark ? groups.size() - 1 : groups.size();
    if (! hasOneGroupMark || ! areGroupsOfThree (groups, wholeGroups))
        return withDecimalComma (false);

    std::string number;
    for (std::size_t group = 0; group < wholeGroups; ++group)
        number += groups[group];
    if (hasDecimalMark)
        number += "." + groups.back();

    return { juce::String (text.getCharPointer(), digitsStart) + juce::String (number) + juce::String (p), true, true };
}
} // namespace

float readNumber (const juce::String& text)
{
    return readable (text).text.getFloatValue();
}

bool startsWithNumber (const juce::String& text)
{
    const auto trimmed = text.trimStart();
    const int start = trimmed[0] == '+' || trimmed[0] == '-' ? 1 : 0;
    const auto first = trimmed[start];
    return juce::CharacterFunctions::isDigit (first) || (first == '.' && juce::CharacterFunctions::isDigit (trimmed[start + 1]));
}

NumberAndUnit readNumberAndUnit (const juce::String& text)
{
    // The same reader as getFloatValue, which leaves the pointer after the number (at the start of
    // the text when there is none).
    const auto read = readable (text);
    auto rest = read.text.getCharPointer();
    const auto number = juce::CharacterFunctions::readDoubleValue (rest);
    return { static_cast<float> (number), juce::String (rest).trim(), read.isGrouped, read.hasWellFormedGroups };
}

bool startsWithReadableNumber (const juce::String& text)
{
    if (! startsWithNumber (text))
        return false;

    const auto read = readNumberAndUnit (text);
    return read.hasWellFormedGroups && std::isfinite (read.number) && ! isAsciiDigit (read.unit[0]);
}

juce::juce_wchar signBeforeNumber (const juce::String& text)
{
    const auto trimmed = text.trimStart();
    const auto sign = trimmed[0];
    const auto next = trimmed[1] == '.' ? trimmed[2] : trimmed[1];
    return (sign == '+' || sign == '-') && juce::CharacterFunctions::isDigit (next) ? sign : 0;
}

namespace
{
float percentOf (float v)
{
    return 100.0f * v;
}
} // namespace

juce::String percentToText (float v)
{
    return integerForm (percentOf (v)) + "%";
}

float percentFromText (const juce::String& text)
{
    // The text truncates, so "53%" needs a value whose percentage is not a rounding step below 53.
    const float n = readNumber (text);
    const float v = n / 100.0f;
    if (! (n > 0.0f))
        return v;

    return nudgedUntil (v, std::numeric_limits<float>::infinity(), [n] (float candidate) { return percentOf (candidate) >= n; });
}

juce::String bipolarPercentToText (float v)
{
    if (v > 0.5f)
        return "+" + integerForm ((v - 0.5f) * 2.0f * 100.0f) + "%";

    if (v < 0.5f)
        return "-" + integerForm (100.0f * (1.0f - 2.0f * v)) + "%";

    return "off";
}

float bipolarPercentFromText (const juce::String& text)
{
    const float n = readNumber (text);
    if (n > 0.0f || n < 0.0f)
        return n / 100.0f * 0.5f + 0.5f;

    return 0.5f;
}

namespace
{
constexpr float decibelFloor = -100.0f;

juce::String decibelText (float db)
{
    return decimalForm (db, 1) + " dB";
}
} // namespace

juce::String decibelToText (float v)
{
    if (v == 0.0f)
        return "-inf";

    return decibelFloorToText (v);
}

juce::String decibelFloorToText (float v)
{
    if (v > 0.0f)
    {
        const float db = 20.0f * std::log10 (v);
        return decibelText (db > decibelFloor ? db : decibelFloor);
    }

    return decibelText (decibelFloor);
}

float decibelFromText (const juce::String& text)
{
    const float n = readNumber (text);
    if (n > decibelFloor)
        return std::pow (10.0f, 0.05f * n);

    return 0.0f;
}

juce::String frequencyToText (float v)
{
    if (v > 999.0f)
        return decimalForm (v / 1000.0f, 1) + "kHz";

    if (static_cast<double> (v) < 0.1)
        return decimalForm (v, 3) + "Hz";

    if (v < 20.0f)
        return decimalForm (v, 2) + "Hz";

    return integerForm (v) + "Hz";
}

float frequencyFromText (const juce::String& text)
{
    const float n = readNumber (text);
    return text.containsChar ('k') ? n * 1000.0f : n;
}

juce::String signedNumberToText (float v)
{
    const auto text = decimalForm (v, 1);
    return v > 0.0f ? "+" + text : text;
}

juce::String plainNumberToText (float v)
{
    return decimalForm (v, 1);
}

float numberFromText (const juce::String& text)
{
    return readNumber (text);
}

namespace
{
juce::String panText (float v, const char* centreText)
{
    if (v > 0.0f)
        return integerForm (v) + "R";

    if (v < 0.0f)
        return integerForm (-v) + "L";

    return centreText;
}
} // namespace

juce::String panToText (float v)
{
    return panText (v, "Center");
}

float panFromText (const juce::String& text)
{
    const float n = readNumber (text);
    return text.containsChar ('L') ? -n : n;
}

juce::String panDashToText (float v)
{
    return panText (v, "-");
}

float panDashFromText (const juce::String& text)
{
    const float n = readNumber (text);
    if (text.containsChar ('L'))
        return -n;

    if (text == "-")
        return 0.0f;

    return n;
}

juce::String stereoWidthToText (float v)
{
    if (v == 0.0f)
        return "mono";

    if (v == 0.5f)
        return "off";

    if (v == 1.0f)
        return "wide";

    return integerForm (v * 100.0f) + "%";
}

namespace
{
// Anything within a thousandth of zero reads as "off".
constexpr double offBand = 0.001;
} // namespace

juce::String signedOffToText (float v)
{
    // Compared in double precision. A value under one below the band shows "-0", as one above
    // it shows "+0": a plain "0" would read back as "off".
    if (static_cast<double> (v) > offBand)
        return "+" + integerForm (v);

    if (static_cast<double> (v) < -offBand)
        return "-" + integerForm (-v);

    return "off";
}

float signedOffFromText (const juce::String& text)
{
    // The small offset keeps a typed whole number away from the "off" band and from rounding down.
    constexpr float nudge = 0.0001f;
    const float n = readNumber (text);
    if (n > 0.0f)
        return n + nudge;

    if (n < 0.0f)
        return n - nudge;

    // "+0" and "-0" stand for the values under one on either side of the band.
    const auto justOutsideTheBand = static_cast<float> (offBand) + nudge;
    switch (signBeforeNumber (text))
    {
        case '+':
            return justOutsideTheBand;
        case '-':
            return -justOutsideTheBand;
        default:
            return 0.0f;
    }
}

namespace
{
template <typename Function>
ValueToText plainText (Function function)
{
    return [function] (float plain, float, int) { return function (plain); };
}
} // namespace

ValueTextPair valueTextsForRangeKind (int kind)
{
    switch (static_cast<juce::uint32> (kind))
    {
        case 0:
            return { plainText (percentToText), percentFromText };
        case 1:
            return { plainText (bipolarPercentToText), bipolarPercentFromText };
        case 2:
            return { plainText (decibelToText), decibelFromText };
        case 3:
            return { plainText (decibelFloorToText), decibelFromText };
        case 4:
        case 5:
            return { plainText (frequencyToText), frequencyFromText };
        case 6:
            return { plainText (signedNumberToText), numberFromText };
        case 7:
            return { plainText (plainNumberToText), numberFromText };
        case 8:
            return { plainText (panToText), panFromText };
        case 9:
            return { plainText (panDashToText), panDashFromText };
        case 10:
            return { plainText (stereoWidthToText), percentFromText };
        case 11:
        case 12:
            return { plainText (signedOffToText), signedOffFromText };
        default:
            return {};
    }
}
} // namespace torvel
