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
    digits of the number is its decimal point ("1,5 sec" reads 1.5), as many keyboards write it. */
float readNumber (const juce::String& text);

/** True when the text starts (after white space) with a number that readNumber reads: an optional
    sign, then a digit, or a decimal point and a digit. */
bool startsWithNumber (const juce::String& text);

/** A text read as its leading number (as readNumber reads it, a decimal comma included) and what
    follows the number, the unit, without the white space around it ("5 sec" gives 5 and "sec"). */
struct NumberAndUnit
{
    float number = 0.0f;
    juce::String unit;
};
NumberAndUnit readNumberAndUnit (const juce::String& text);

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
