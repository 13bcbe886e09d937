#include "TorvelParameterChoice.h"

#include "ValueTexts.h"

#include <cmath>

namespace torvel
{
namespace
{
juce::NormalisableRange<float> choiceRange (int numChoices)
{
    const auto lastIndex = static_cast<float> (juce::jmax (1, numChoices - 1));
    return {
        0.0f,
        lastIndex,
        [] (float, float end, float x) { return juce::jlimit (0.0f, end, x * end); },
        [] (float, float end, float x) { return limitToUnit (x / end); },
        [] (float start, float end, float x) {
            // Nearest whole index; the default rounding mode sends halves to the even index.
            return std::nearbyint (juce::jlimit (start, end, x));
        }
    };
}

/** The whole number a choice's text starts with ("16" of "16X"); none when it starts with no digit. */
std::optional<int> leadingWhole (const juce::String& choice)
{
    constexpr int largest = 99999999;
    int whole = 0;
    int digits = 0;
    for (auto p = choice.getCharPointer(); *p >= '0' && *p <= '9' && whole <= largest; ++p, ++digits)
        whole = whole * 10 + static_cast<int> (*p - '0');
    return digits > 0 ? std::optional<int> (whole) : std::nullopt;
}
} // namespace

TorvelParameterChoice::TorvelParameterChoice (const juce::ParameterID& id,
                                              float normalisedDefault,
                                              ParameterChangeCallback newChangeCallback,
                                              const juce::StringArray& newChoices,
                                              bool isAutomatable)
    : juce::RangedAudioParameter (juce::ParameterID (parameterIdFromName (id.getParamID()), id.getVersionHint()), id.getParamID())
    , choices (newChoices)
    , range (choiceRange (newChoices.size()))
    , changeCallback (std::move (newChangeCallback))
    , automatable (isAutomatable)
{
    jassert (choices.size() >= 2);
    defaultValue = toPlain (normalisedDefault);
    value.store (defaultValue);
}

float TorvelParameterChoice::toPlain (float normalised) const noexcept
{
    return range.snapToLegalValue (range.convertFrom0to1 (limitToUnit (normalised)));
}

float TorvelParameterChoice::toNormalised (float index) const noexcept
{
    return range.convertTo0to1 (range.snapToLegalValue (index));
}

float TorvelParameterChoice::getValue() const
{
    return toNormalised (value.load());
}

void TorvelParameterChoice::setValue (float normalised)
{
    // A value that is not a number (or infinite) leaves the choice as it was.
    if (! std::isfinite (normalised))
        return;

    // The choice it already has asks nothing of the processor: the same "Oversampling" would have
    // it prepare itself again.
    const float index = toPlain (normalised);
    if (value.exchange (index) != index && changeCallback)
        changeCallback (getName (maxParameterNameLength), getValue());
}

float TorvelParameterChoice::getDefaultValue() const
{
    return toNormalised (defaultValue);
}

juce::String TorvelParameterChoice::indexToText (int index) const
{
    return juce::isPositiveAndBelow (index, choices.size()) ? choices[index] : juce::String();
}

std::optional<int> TorvelParameterChoice::typedIndex (const juce::String& text) const
{
    for (int index = 0; index < choices.size(); ++index)
        if (TypedNumber::isWord (text, choices[index]))
            return index;

    if (const auto whole = TypedNumber::readWhole (text))
        for (int index = 0; index < choices.size(); ++index)
            if (leadingWhole (choices[index]) == whole)
                return index;

    return std::nullopt;
}

int TorvelParameterChoice::storedIndex (const juce::String& text) const
{
    if (const auto index = typedIndex (text))
        return *index;

    // A number alone, without the unit the choices carry. One with grouped digits names none, as
    // it did before such numbers were read whole: a stored "0.016,0" stays no choice.
    const auto number = TypedNumber::read (text);
    if (! number || number->isGrouped)
        return -1;
    for (int index = 0; index < choices.size(); ++index)
        if (const auto whole = leadingWhole (choices[index]); whole && static_cast<double> (*whole) == number->value)
            return index;
    return -1;
}

juce::String TorvelParameterChoice::getText (float normalised, int) const
{
    return indexToText (static_cast<int> (toPlain (normalised)));
}

float TorvelParameterChoice::getValueForText (const juce::String& text) const
{
    return typedValue (text).value_or (getValue());
}

std::optional<float> TorvelParameterChoice::typedValue (const juce::String& text) const
{
    if (const auto index = typedIndex (text))
        return toNormalised (static_cast<float> (*index));
    return std::nullopt;
}

float TorvelParameterChoice::valueForStoredText (const juce::String& text) const
{
    // A text that is no choice gives -1, which snaps to the first choice.
    return toNormalised (static_cast<float> (storedIndex (text)));
}
} // namespace torvel
