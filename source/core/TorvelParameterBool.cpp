#include "TorvelParameterBool.h"

#include "ValueTexts.h"

#include <cmath>
#include <limits>

namespace torvel
{
namespace
{
/** True when a text starts with a number whose whole part getIntValue, which textToBool reads
    numbers with, reads as written: within the 32-bit range, beyond which its reading wraps
    (4294967296 reads as 0). */
bool startsWithWholeNumberAsWritten (const juce::String& text)
{
    if (! startsWithNumber (text))
        return false;

    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool isNegative = *p == '-';
    if (isNegative || *p == '+')
        ++p;

    const auto limit = isNegative ? -static_cast<juce::int64> (std::numeric_limits<int>::min()) : static_cast<juce::int64> (std::numeric_limits<int>::max());
    juce::int64 whole = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        whole = whole * 10 + static_cast<juce::int64> (*p - '0');
        if (whole > limit)
            return false;
    }
    return true;
}
} // namespace

TorvelParameterBool::TorvelParameterBool (const juce::ParameterID& id,
                                          const juce::String& displayName,
                                          bool defaultOn,
                                          ParameterChangeCallback newChangeCallback,
                                          const juce::StringArray& texts)
    : juce::RangedAudioParameter (juce::ParameterID (parameterIdFromName (id.getParamID()), id.getVersionHint()), displayName)
    , defaultValue (defaultOn ? 1.0f : 0.0f)
    , changeCallback (std::move (newChangeCallback))
    , valueTexts (texts)
    , onWords ({ "on", "yes", "true", "enable", "enabled" })
    , offWords ({ "off", "no", "false", "disable", "disabled" })
{
    // The parameter's own value texts are accepted too (a missing one adds nothing, so that an
    // empty text never reads as a word).
    if (texts.size() > 1)
        onWords.add (texts[1]);
    if (texts.size() > 0)
        offWords.add (texts[0]);

    value.store (defaultValue);
}

void TorvelParameterBool::setValue (float newValue)
{
    // A value that is not a number (or infinite) leaves the switch as it was; any other is kept
    // unrounded within 0..1, so that nothing beyond full on reaches the sound.
    if (! std::isfinite (newValue))
        return;

    const float limited = limitToUnit (newValue);
    const bool changed = value.exchange (limited) != limited;
    valueRamp.setTarget (limited);

    // A value set to the one it already has asks nothing of the processor.
    if (changed && changeCallback)
        changeCallback (getName (maxParameterNameLength), limited);
}

juce::String TorvelParameterBool::boolToText (bool isOn) const
{
    return valueTexts[isOn ? 1 : 0];
}

bool TorvelParameterBool::textToBool (const juce::String& text) const
{
    const auto lowered = text.trim().toLowerCase();

    // Exact matches only; the list entries themselves are compared as they are.
    for (const auto& word : onWords)
        if (lowered == word)
            return true;

    for (const auto& word : offWords)
        if (lowered == word)
            return false;

    return text.getIntValue() != 0;
}

juce::String TorvelParameterBool::getText (float normalised, int) const
{
    return boolToText (normalised >= 0.5f);
}

float TorvelParameterBool::getValueForText (const juce::String& text) const
{
    return textToBool (text) ? 1.0f : 0.0f;
}

bool TorvelParameterBool::readsAsValue (const juce::String& text) const
{
    const auto lowered = text.trim().toLowerCase();
    return onWords.contains (lowered) || offWords.contains (lowered) || startsWithWholeNumberAsWritten (text);
}
} // namespace torvel
