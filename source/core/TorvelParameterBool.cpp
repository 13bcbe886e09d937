#include "TorvelParameterBool.h"

#include "ValueTexts.h"

#include <cmath>

namespace torvel
{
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

std::optional<bool> TorvelParameterBool::textToBool (const juce::String& text) const
{
    for (const auto& word : onWords)
        if (TypedNumber::isWord (text, word))
            return true;

    for (const auto& word : offWords)
        if (TypedNumber::isWord (text, word))
            return false;

    if (const auto whole = TypedNumber::readWhole (text))
        return *whole != 0;

    return std::nullopt;
}

juce::String TorvelParameterBool::getText (float normalised, int) const
{
    return boolToText (normalised >= 0.5f);
}

float TorvelParameterBool::getValueForText (const juce::String& text) const
{
    return typedValue (text).value_or (getValue());
}

std::optional<float> TorvelParameterBool::typedValue (const juce::String& text) const
{
    if (const auto isOn = textToBool (text))
        return *isOn ? 1.0f : 0.0f;
    return std::nullopt;
}
} // namespace torvel
