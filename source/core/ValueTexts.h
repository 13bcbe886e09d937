#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <functional>

namespace torvel
{
/** Text of a float parameter's value: (plain value, normalised value, maximum length). */
using ValueToText = std::function<juce::String (float, float, int)>;

/** Plain value of a text typed by the user or sent by the host. */
using TextToValue = std::function<float (const juce::String&)>;

/** Whether a text that starts with a number is one its parameter's text-to-value function reads as
    the value written (a time in a unit of time, say); see TorvelParameterFloat::readsAsValue. */
using TextCheck = std::function<bool (const juce::String&)>;

/** The pair of text functions a float parameter carries. */
struct ValueTextPair
{
    ValueToText toText;
    TextToValue fromText;
};

/** The value texts of a range kind (see makeParameterRange); both empty for a kind outside 0..12. */
ValueTextPair valueTextsForRangeKind (int kind);

// Number forms shared by every value text. Locale-independent.

/** The value truncated toward zero to a 32-bit integer ("-" before negative numbers only). */
juce::String integerForm (double value);

/** The value in fixed-point notation with exactly the given number of decimal places. */
juce::String decimalForm (double value, int decimalPlaces);

/** Limits a value to 0..1; a value that is not a number becomes 0. */
inline float limitToUnit (float value) noexcept
{
    return value >= 0.0f ? (value <= 1.0f ? value : 1.0f) : 0.0f;
}

/** The leading number of a text; 0 when the text does not start with one. A comma between two
    digits of the number is its decimal point ("1,5 sec" reads 1.5), as many keyboards write it.
    A number with more than one comma or point between its digits groups them in threes: with both
    kinds the last mark is the decimal one ("1,000.5" and "1.000,5" read 1000.5), with one kind
    there is none ("1.000.000"). One grouped otherwise ("1,00.5", "1,000,5", "1.000,000.5") reads
    as a single comma or point would have it, up to its second mark (1.0). */
float readNumber (const juce::String& text);

/** True when the text starts (after white space) with a number that readNumber reads: an optional
    sign, then a digit, or a decimal point and a digit. */
bool startsWithNumber (const juce::String& text);

/** A text read as its leading number (as readNumber reads it, a decimal comma and grouped digits
    included) and what follows the number, the unit, without the white space around it ("5 sec"
    gives 5 and "sec"). */
struct NumberAndUnit
{
    float number = 0.0f;
    juce::String unit;
    /** The number's digits are grouped, in threes ("1,000.5", "1.000.000"). */
    bool isGrouped = false;
    /** False when the digits are grouped otherwise ("1,00.5"), so that number leaves some out. */
    bool hasWellFormedGroups = true;
};
NumberAndUnit readNumberAndUnit (const juce::String& text);

/** True when a text starts with a number that readNumber reads as written: it starts with a
    number (startsWithNumber), any grouping of its digits is well formed, it is finite in single
    precision ("1e39" is not) and no digit follows it after white space ("1 000" would read 1). */
bool startsWithReadableNumber (const juce::String& text);

/** The sign written before a text's number ('+', '-'), or 0 when there is none. Tells "+0" and
    "-0" from "0". */
juce::juce_wchar signBeforeNumber (const juce::String& text);

/** A value worked out from a typed number can land a rounding step beside the value that shows
    that number, and a text that truncates then shows the number next to it. Steps value a float
    at a time towards `towards` (a few steps at most) until isShown (value) holds; value unchanged
    when it never does. */
template <typename Predicate>
float nudgedUntil (float value, float towards, Predicate isShown)
{
    constexpr int maxSteps = 8;
    auto nudged = value;
    for (int step = 0; step <= maxSteps; ++step)
    {
        if (isShown (nudged))
            return nudged;
        nudged = std::nextafter (nudged, towards);
    }
    return value;
}

// Range-kind text functions; v is the plain value.
juce::String percentToText (float v);
float percentFromText (const juce::String& text);
juce::String bipolarPercentToText (float v);
float bipolarPercentFromText (const juce::String& text);
juce::String decibelToText (float v);
juce::String decibelFloorToText (float v);
float decibelFromText (const juce::String& text);
juce::String frequencyToText (float v);
float frequencyFromText (const juce::String& text);
juce::String signedNumberToText (float v);
juce::String plainNumberToText (float v);
float numberFromText (const juce::String& text);
juce::String panToText (float v);
float panFromText (const juce::String& text);
juce::String panDashToText (float v);
float panDashFromText (const juce::String& text);
juce::String stereoWidthToText (float v);
juce::String signedOffToText (float v);
float signedOffFromText (const juce::String& text);
} // namespace torvel
