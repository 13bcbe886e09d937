#include "CantifloraValueTexts.h"

#include "ValueTexts.h"

#include <array>
#include <cmath>

using torvel::decimalForm;
using torvel::integerForm;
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
} // namespace

juce::String envelopeTimeToText (float u)
{
    const float ms = u * u * envelopeMaxMs;
    if (ms < millisecondsPerSecond)
        return integerForm (ms) + "ms";

    if (ms < envelopeMaxMs)
        return decimalForm (ms / millisecondsPerSecond, 1) + "sec";

    return "5 sec";
}

float envelopeTimeFromText (const juce::String& text)
{
    const float ms = readNumber (text);
    if (! (ms > 0.0f))
        return 0.0f;

    return torvel::limitToUnit (std::pow (ms / envelopeMaxMs, 0.5f));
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
    const float cents = u > 0.5f ? (u - 0.5f) * centsPerHalf * 2.0f
                                 : u * centsPerHalf * 2.0f - centsPerHalf;
    const auto text = integerForm (cents);
    return cents > 0.0f ? "+" + text : text;
}

float keyTuningFromText (const juce::String& text)
{
    return torvel::limitToUnit ((readNumber (text) + centsPerHalf) / (2.0f * centsPerHalf));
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

    const float seconds = 1.0f - echoTimeSlope * u;
    if (seconds < 1.0f)
        return integerForm (seconds * millisecondsPerSecond) + "ms";

    return decimalForm (seconds, 1) + "sec";
}

float echoRateFromText (const juce::AudioProcessorParameter* echoSync, const juce::String& text)
{
    if (isSyncOn (echoSync))
    {
        const int row = echoNoteTexts().indexOf (text);
        return row >= 0 ? echoNoteValues[static_cast<size_t> (row)] : 0.5f;
    }

    return (readNumber (text) - echoMaxMs) * (-1.0f / echoMsSpan);
}
