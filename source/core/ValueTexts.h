#pragma once

#include "TypedNumber.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <functional>
#include <optional>

namespace torvel
{
/** Text of a float parameter's value: (plain value, normalised value, maximum length). */
using ValueToText = std::function<juce::String (float, float, int)>;

/** Plain value of a text typed by the user or sent by the host, read by the typed-number grammar
    (TypedNumber) with the parameter's units, or one of the parameter's words; none when the text
    is neither. */
using TextToValue = std::function<std::optional<float> (const juce::String&)>;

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

// Range-kind text functions; v is the plain value. The from-text functions read numbers with the
// units their texts show ("%", "Hz" and "kHz", "dB", "R" and "L") and the words they show ("off",
// "-inf", "Center", "mono"...), in any case.
juce::String percentToText (float v);
std::optional<float> percentFromText (const juce::String& text);
juce::String bipolarPercentToText (float v);
std::optional<float> bipolarPercentFromText (const juce::String& text);
juce::String decibelToText (float v);
juce::String decibelFloorToText (float v);
std::optional<float> decibelFromText (const juce::String& text);
juce::String frequencyToText (float v);
std::optional<float> frequencyFromText (const juce::String& text);
juce::String signedNumberToText (float v);
juce::String plainNumberToText (float v);
std::optional<float> numberFromText (const juce::String& text);
juce::String panToText (float v);
std::optional<float> panFromText (const juce::String& text);
juce::String panDashToText (float v);
std::optional<float> panDashFromText (const juce::String& text);
juce::String stereoWidthToText (float v);
std::optional<float> stereoWidthFromText (const juce::String& text);
juce::String signedOffToText (float v);
std::optional<float> signedOffFromText (const juce::String& text);
} // namespace torvel
