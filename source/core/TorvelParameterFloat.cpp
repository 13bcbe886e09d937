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
    defaultValue = toPlain (normalisedDefault);
    value.store (defaultValue);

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
    return toNormalised (value.load());
}

void TorvelParameterFloat::setValue (float normalised)
{
    // A value that is not a number (or infinite) leaves the parameter as it was.
    if (! std::isfinite (normalised))
        return;

    const float plain = toPlain (normalised);
    value.store (plain);
    valueRamp.setTarget (plain);

    if (changeCallback)
        changeCallback (getName (maxParameterNameLength), getValue());
}

float TorvelParameterFloat::getDefaultValue() const
{
    return toNormalised (defaultValue);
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
