#include "TorvelParameterFloat.h"

#include <cmath>
#include <limits>

namespace torvel
{
TorvelParameterFloat::TorvelParameterFloat (const juce::ParameterID& id,
                                            float normalisedDefault,
                                            juce::NormalisableRange<float> newRange,
                                            ValueToText newValueToText,
                                            TextToValue newTextToValue,
                                            ParameterChangeCallback newChangeCallback,
                                            bool isMeta)
    : juce::RangedAudioParameter (juce::ParameterID (parameterIdFromName (id.getParamID()), id.getVersionHint()), id.getParamID())
    , range (std::move (newRange))
    , valueToText (std::move (newValueToText))
    , textToValue (std::move (newTextToValue))
    , changeCallback (std::move (newChangeCallback))
    , meta (isMeta)
{
    setNormalisedDefault (normalisedDefault);
    value.store (defaultValue);
    heldValue.store (heldDefault);

    if (! valueToText)
    {
        const int places = defaultDecimalPlaces (range.interval);
        valueToText = [places] (float plain, float, int maximumLength) {
            const juce::String text (plain, places);
            return maximumLength > 0 ? text.substring (0, maximumLength) : text;
        };
    }

    if (! textToValue)
        textToValue = [] (const juce::String& text) { return text.getFloatValue(); };

    if (changeCallback)
        changeCallback (getName (maxParameterNameLength), getValue());

    setValue (normalisedDefault);
}

int TorvelParameterFloat::defaultDecimalPlaces (float interval) noexcept
{
    constexpr int maxPlaces = 7;
    if (interval == 0.0f)
        return maxPlaces;

    if (std::abs (interval - std::trunc (interval)) <= std::numeric_limits<float>::min())
        return 0;

    // Count the trailing decimal zeros of the interval written with seven places.
    auto scaled = static_cast<long long> (std::llround (std::abs (static_cast<double> (interval) * 1.0e7)));
    int trailingZeros = 0;
    while (scaled != 0 && scaled % 10 == 0 && trailingZeros < maxPlaces)
    {
        scaled /= 10;
        ++trailingZeros;
    }

    return juce::jmax (0, maxPlaces - trailingZeros);
}

void TorvelParameterFloat::setNormalisedDefault (float normalised) noexcept
{
    const float limited = limitToUnit (normalised);
    defaultValue = toPlain (limited);
    heldDefault = normalisedToHold (limited, defaultValue);
}

float TorvelParameterFloat::normalisedToHold (float limited, float plain) const noexcept
{
    // Snapping to an interval moves the value; it reads back where it went. Without an interval
    // snapping only keeps the value inside the range, and the value set reads back as it was.
    return range.interval > 0.0f ? toNormalised (plain) : limited;
}

float TorvelParameterFloat::reportedNormalised (float held, float plain) const noexcept
{
    return toPlain (held) == plain ? held : toNormalised (plain);
}

float TorvelParameterFloat::toPlain (float normalised) const noexcept
{
    return range.snapToLegalValue (range.convertFrom0to1 (limitToUnit (normalised)));
}

float TorvelParameterFloat::toNormalised (float plain) const noexcept
{
    return range.convertTo0to1 (range.snapToLegalValue (plain));
}

float TorvelParameterFloat::getValue() const
{
    return reportedNormalised (heldValue.load(), value.load());
}

void TorvelParameterFloat::setValue (float normalised)
{
    // A value that is not a number (or infinite) leaves the parameter as it was.
    if (! std::isfinite (normalised))
        return;

    const float limited = limitToUnit (normalised);
    const float plain = toPlain (limited);
    heldValue.store (normalisedToHold (limited, plain));
    value.store (plain);
    valueRamp.setTarget (plain);

    if (changeCallback)
        changeCallback (getName (maxParameterNameLength), getValue());
}

float TorvelParameterFloat::getDefaultValue() const
{
    return reportedNormalised (heldDefault, defaultValue);
}

int TorvelParameterFloat::getNumSteps() const
{
    // Continuous, whatever the range's interval says.
    return juce::AudioProcessor::getDefaultNumParameterSteps();
}

juce::String TorvelParameterFloat::getText (float normalised, int maximumLength) const
{
    return valueToText (toPlain (normalised), normalised, maximumLength);
}

float TorvelParameterFloat::getValueForText (const juce::String& text) const
{
    // A text that reads as infinite or not a number ("nan", "inf", "1e39") stands for the value
    // the parameter has.
    const float plain = textToValue (text);
    if (! std::isfinite (plain) || ! std::isfinite (readNumber (text)))
        return getValue();

    return limitToUnit (toNormalised (plain));
}
} // namespace torvel
