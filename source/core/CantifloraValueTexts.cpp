#include "CantifloraValueTexts.h"

#include "ValueTexts.h"

#include <array>
#include <cmath>
#include <limits>

using torvel::decimalForm;
using torvel::integerForm;
using torvel::nudgedUntil;
using torvel::readNumber;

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

/** The units of a typed time, compared in lower case; a number without one is in milliseconds. */
bool isSecondsUnit (const juce::String& unit)
{
    return unit == "s" || unit == "sec" || unit == "secs" || unit == "second" || unit == "seconds";
}

bool isMillisecondsUnit (const juce::String& unit)
{
    return unit.isEmpty() || unit == "ms" || unit == "msec" || unit == "msecs" || unit == "millisecond" || unit == "milliseconds";
}

/** A typed time in milliseconds: a number followed by "s", "sec" or "seconds" is in seconds, any
    other unit or none in milliseconds ("800", "800ms", "0.8 s" and "0.8sec" are the same time).
    Units are compared without regard to case. */
float typedMilliseconds (const juce::String& text)
{
    const auto read = torvel::readNumberAndUnit (text);
    return isSecondsUnit (read.unit.toLowerCase()) ? read.number * millisecondsPerSecond : read.number;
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

float envelopeTimeFromText (const juce::String& text)
{
    const float ms = typedMilliseconds (text);
    if (! (ms > 0.0f))
        return 0.0f;

    // Milliseconds show truncated, and 1.0sec begins at 1000 ms: the time must not come out a
    // rounding step short of the one typed.
    const float u = torvel::limitToUnit (std::pow (ms / envelopeMaxMs, 0.5f));
    return nudgedUntil (u, infinity, [ms] (float candidate) { return envelopeMs (candidate) >= ms; });
}

bool isTimeText (const juce::String& text)
{
    const auto unit = torvel::readNumberAndUnit (text).unit.toLowerCase();
    return isSecondsUnit (unit) || isMillisecondsUnit (unit);
}

juce::String masterTuneToText (float u)
{
    return decimalForm (masterTuneSpanHz * u + masterTuneLowHz, 1) + "Hz";
}

float masterTuneFromText (const juce::String& text)
{
    return torvel::limitToUnit ((readNumber (text) - masterTuneLowHz) * masterTunePerHz);
}

juce::String keyTuningToText (float u)
{
    const float cents = keyTuningCents (u);
    const auto text = integerForm (cents);
    return cents > 0.0f ? "+" + text : text;
}

float keyTuningFromText (const juce::String& text)
{
    const float n = readNumber (text);
    const float u = torvel::limitToUnit ((n + centsPerHalf) / (2.0f * centsPerHalf));

    // Cents show truncated toward zero: "+92" needs a value not a rounding step under 92 cents,
    // "-37" one not a step above -37, and "+0" one just above the middle.
    if (n > 0.0f || (n == 0.0f && torvel::signBeforeNumber (text) == '+'))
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

float echoRateFromText (const juce::AudioProcessorParameter* echoSync, const juce::String& text)
{
    if (isSyncOn (echoSync))
    {
        // A note value names its row in any case and with spaces around it.
        const int row = echoNoteTexts().indexOf (text.trim(), true);
        return row >= 0 ? echoNoteValues[static_cast<size_t> (row)] : 0.5f;
    }

    // Milliseconds show truncated: the time must not come out a rounding step short of the one typed.
    const float ms = typedMilliseconds (text);
    const float u = (ms - echoMaxMs) * (-1.0f / echoMsSpan);
    if (! (ms > 0.0f && ms < echoMaxMs))
        return u;

    return nudgedUntil (u, -infinity, [ms] (float candidate) { return echoMs (candidate) >= ms; });
}

bool isEchoRateText (const juce::AudioProcessorParameter* echoSync, const juce::String& text)
{
    if (isSyncOn (echoSync))
        return echoNoteTexts().indexOf (text.trim(), true) >= 0;

    return isTimeText (text);
}
