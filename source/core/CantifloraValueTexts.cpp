#include "CantifloraValueTexts.h"

#include "ValueTexts.h"

#include <array>
#include <cmath>
#include <limits>
#include <optional>

using torvel::decimalForm;
using torvel::integerForm;
using torvel::nudgedUntil;
using torvel::TypedNumber;

namespace
{
constexpr float envelopeMaxMs = 5000.0f;
constexpr float millisecondsPerSecond = 1000.0f;
constexpr float masterTuneLowHz = 420.0f;
constexpr float masterTuneSpanHz = 40.0f;
constexpr float masterTunePerHz = 0.025f;
constexpr float centsPerHalf = 100.0f;
// Echo time with sync off: 1 s at 0 down to 1 ms at 1.
constexpr float echoTimeSlope = 0.999f;
constexpr float echoMaxMs = 1000.0f;
constexpr float echoMsSpan = 999.0f;

bool isSyncOn (const juce::AudioProcessorParameter* echoSync)
{
    return echoSync != nullptr && echoSync->getValue() >= 0.5f;
}

// The normalised value each note text stands for; 20 times each, truncated, gives its row again.
constexpr std::array<float, numEchoNoteValues> echoNoteValues { { 0.0f, 0.05f, 0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.35f, 0.4f, 0.45f, 0.5f, 0.55f, 0.6f, 0.65f, 0.7f, 0.75f, 0.8f, 0.85f, 0.9f, 0.95f, 1.0f } };

constexpr float infinity = std::numeric_limits<float>::infinity();

// The quantities the texts show, worked out the same way for a value's text and for the check
// that a value read from a text shows that text again.
float envelopeMs (float u)
{
    return u * u * envelopeMaxMs;
}

float keyTuningCents (float u)
{
    return u > 0.5f ? (u - 0.5f) * centsPerHalf * 2.0f : u * centsPerHalf * 2.0f - centsPerHalf;
}

float echoSeconds (float u)
{
    return 1.0f - echoTimeSlope * u;
}

float echoMs (float u)
{
    return echoSeconds (u) * millisecondsPerSecond;
}

/** The units of a typed time, in milliseconds; a number alone is in milliseconds too ("800",
    "800ms", "0.8 s" and "0.8sec" are the same time). */
constexpr TypedNumber::Unit timeUnits[] {
    { "ms", 1.0 },
    { "msec", 1.0 },
    { "msecs", 1.0 },
    { "millisecond", 1.0 },
    { "milliseconds", 1.0 },
    { "s", 1000.0 },
    { "sec", 1000.0 },
    { "secs", 1000.0 },
    { "second", 1000.0 },
    { "seconds", 1000.0 },
};

constexpr TypedNumber::Unit centsUnits[] { { "cent", 1.0 }, { "cents", 1.0 }, { "ct", 1.0 } };

std::optional<float> typedMilliseconds (const juce::String& text)
{
    if (const auto reading = TypedNumber::read (text, TypedNumber::unitsOf (timeUnits)))
        return static_cast<float> (reading->value);
    return std::nullopt;
}
} // namespace

juce::String envelopeTimeToText (float u)
{
    const float ms = envelopeMs (u);
    if (ms < millisecondsPerSecond)
        return integerForm (ms) + "ms";

    if (ms < envelopeMaxMs)
        return decimalForm (ms / millisecondsPerSecond, 1) + "sec";

    return "5 sec";
}

std::optional<float> envelopeTimeFromText (const juce::String& text)
{
    const auto typed = typedMilliseconds (text);
    if (! typed)
        return std::nullopt;

    const float ms = *typed;
    if (! (ms > 0.0f))
        return 0.0f;

    // Milliseconds show truncated, and 1.0sec begins at 1000 ms: the time must not come out a
    // rounding step short of the one typed.
    const float u = torvel::limitToUnit (std::pow (ms / envelopeMaxMs, 0.5f));
    return nudgedUntil (u, infinity, [ms] (float candidate) { return envelopeMs (candidate) >= ms; });
}

juce::String masterTuneToText (float u)
{
    return decimalForm (masterTuneSpanHz * u + masterTuneLowHz, 1) + "Hz";
}

std::optional<float> masterTuneFromText (const juce::String& text)
{
    const auto hz = torvel::frequencyFromText (text);
    if (! hz)
        return std::nullopt;

    return torvel::limitToUnit ((*hz - masterTuneLowHz) * masterTunePerHz);
}

juce::String keyTuningToText (float u)
{
    const float cents = keyTuningCents (u);
    const auto text = integerForm (cents);
    return cents > 0.0f ? "+" + text : text;
}

std::optional<float> keyTuningFromText (const juce::String& text)
{
    const auto cents = TypedNumber::read (text, TypedNumber::unitsOf (centsUnits));
    if (! cents)
        return std::nullopt;

    const auto n = static_cast<float> (cents->value);
    const float u = torvel::limitToUnit ((n + centsPerHalf) / (2.0f * centsPerHalf));

    // Cents show truncated toward zero: "+92" needs a value not a rounding step under 92 cents,
    // "-37" one not a step above -37, and "+0" one just above the middle.
    if (n > 0.0f || (n == 0.0f && cents->sign == '+'))
        return nudgedUntil (u, infinity, [n] (float candidate) { return keyTuningCents (candidate) > 0.0f && keyTuningCents (candidate) >= n; });

    if (n < 0.0f)
        return nudgedUntil (u, -infinity, [n] (float candidate) { return keyTuningCents (candidate) <= n; });

    return u;
}

const juce::StringArray& echoNoteTexts()
{
    static const juce::StringArray texts { "2 BAR", "1 BAR", "1/2D", "1/1T", "1/2", "1/4D", "1/2T", "1/4", "1/8D", "1/4T", "1/8", "1/16D", "1/8T", "1/16", "1/32D", "1/16T", "1/32", "1/64D", "1/32T", "1/64", "1/64T" };
    return texts;
}

juce::String echoRateToText (const juce::AudioProcessorParameter* echoSync, float u)
{
    if (isSyncOn (echoSync))
    {
        // Truncation toward zero: a value just below 0 still shows row 0.
        const float row = std::trunc (static_cast<float> (numEchoNoteValues - 1) * u);
        if (row >= 0.0f && row < static_cast<float> (numEchoNoteValues))
            return echoNoteTexts()[static_cast<int> (row)];
    }

    const float seconds = echoSeconds (u);
    if (seconds < 1.0f)
        return integerForm (echoMs (u)) + "ms";

    return decimalForm (seconds, 1) + "sec";
}

std::optional<float> echoRateFromText (const juce::AudioProcessorParameter* echoSync, const juce::String& text)
{
    if (isSyncOn (echoSync))
    {
        // A note value names its row in any case and with spaces around it.
        const int row = echoNoteTexts().indexOf (TypedNumber::trimmed (text), true);
        if (row < 0)
            return std::nullopt;
        return echoNoteValues[static_cast<size_t> (row)];
    }

    // Milliseconds show truncated: the time must not come out a rounding step short of the one typed.
    const auto typed = typedMilliseconds (text);
    if (! typed)
        return std::nullopt;

    const float ms = *typed;
    const float u = (ms - echoMaxMs) * (-1.0f / echoMsSpan);
    if (! (ms > 0.0f && ms < echoMaxMs))
        return u;

    return nudgedUntil (u, -infinity, [ms] (float candidate) { return echoMs (candidate) >= ms; });
}
