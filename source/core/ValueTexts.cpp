#include "ValueTexts.h"

#include <cmath>
#include <limits>
#include <utility>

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
using Unit = TypedNumber::Unit;

constexpr Unit percentUnits[] { { "%", 1.0 } };
constexpr Unit frequencyUnits[] { { "Hz", 1.0 }, { "kHz", 1000.0 } };
constexpr Unit decibelUnits[] { { "dB", 1.0 } };
// A pan's side is its unit: left is the negative side.
constexpr Unit panUnits[] { { "R", 1.0 }, { "L", -1.0 } };

/** A typed number with the given units, in the base unit; none when the text is not one. */
std::optional<float> typedNumber (const juce::String& text, TypedNumber::Units units = TypedNumber::Units())
{
    if (const auto reading = TypedNumber::read (text, units))
        return static_cast<float> (reading->value);
    return std::nullopt;
}
} // namespace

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

std::optional<float> percentFromText (const juce::String& text)
{
    const auto typed = typedNumber (text, TypedNumber::unitsOf (percentUnits));
    if (! typed)
        return std::nullopt;

    // The text truncates, so "53%" needs a value whose percentage is not a rounding step below 53.
    const float n = *typed;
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

std::optional<float> bipolarPercentFromText (const juce::String& text)
{
    if (TypedNumber::isWord (text, "off"))
        return 0.5f;

    const auto typed = typedNumber (text, TypedNumber::unitsOf (percentUnits));
    if (! typed)
        return std::nullopt;

    const float n = *typed;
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

std::optional<float> decibelFromText (const juce::String& text)
{
    if (TypedNumber::isWord (text, "-inf"))
        return 0.0f;

    const auto typed = typedNumber (text, TypedNumber::unitsOf (decibelUnits));
    if (! typed)
        return std::nullopt;

    const float n = *typed;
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

std::optional<float> frequencyFromText (const juce::String& text)
{
    return typedNumber (text, TypedNumber::unitsOf (frequencyUnits));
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

std::optional<float> numberFromText (const juce::String& text)
{
    return typedNumber (text);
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

std::optional<float> panFromText (const juce::String& text)
{
    if (TypedNumber::isWord (text, "Center"))
        return 0.0f;

    return typedNumber (text, TypedNumber::unitsOf (panUnits));
}

juce::String panDashToText (float v)
{
    return panText (v, "-");
}

std::optional<float> panDashFromText (const juce::String& text)
{
    if (TypedNumber::isWord (text, "-"))
        return 0.0f;

    return typedNumber (text, TypedNumber::unitsOf (panUnits));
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

std::optional<float> stereoWidthFromText (const juce::String& text)
{
    for (const auto& [word, width] : { std::pair { "mono", 0.0f }, std::pair { "off", 0.5f }, std::pair { "wide", 1.0f } })
        if (TypedNumber::isWord (text, word))
            return width;

    return percentFromText (text);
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

std::optional<float> signedOffFromText (const juce::String& text)
{
    if (TypedNumber::isWord (text, "off"))
        return 0.0f;

    // The amount is a percentage of its range's half; the texts show no unit, but one may be typed.
    const auto typed = TypedNumber::read (text, TypedNumber::unitsOf (percentUnits));
    if (! typed)
        return std::nullopt;

    // The small offset keeps a typed whole number away from the "off" band and from rounding down.
    constexpr float nudge = 0.0001f;
    const auto n = static_cast<float> (typed->value);
    if (n > 0.0f)
        return n + nudge;

    if (n < 0.0f)
        return n - nudge;

    // "+0" and "-0" stand for the values under one on either side of the band.
    const auto justOutsideTheBand = static_cast<float> (offBand) + nudge;
    switch (typed->sign)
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
            return { plainText (stereoWidthToText), stereoWidthFromText };
        case 11:
        case 12:
            return { plainText (signedOffToText), signedOffFromText };
        default:
            return {};
    }
}
} // namespace torvel
