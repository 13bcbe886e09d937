#include "TorvelParameterFloat.h"

#include <cmath>
#include <limits>
#include <optional>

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
    value.storePair ({ defaultValue, heldDefault });

    if (! valueToText)
    {
        const int places = defaultDecimalPlaces (range.interval);
        valueToText = [places] (float plain, float, int maximumLength) {
            const juce::String text (plain, places);
            return maximumLength > 0 ? text.substring (0, maximumLength) : text;
        };
    }

    if (! textToValue)
        textToValue = numberFromText;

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
    return ! std::isnan (held) && toPlain (held) == plain ? held : toNormalised (plain);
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
    // One load: the pair is the one a single setValue stored.
    const auto pair = value.loadPair();
    return reportedNormalised (pair.normalised, pair.plain);
}

void TorvelParameterFloat::setValue (float normalised)
{
    // A value that is not a number (or infinite) leaves the parameter as it was.
    if (! std::isfinite (normalised))
        return;

    const float limited = limitToUnit (normalised);
    const float plain = toPlain (limited);
    const bool changed = value.storePairIfChanged ({ plain, normalisedToHold (limited, plain) });
    valueRamp.setTarget (plain);

    // A value set to the one it already has asks nothing of the processor.
    if (changed && changeCallback)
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

namespace
{
/** The normalised value nearest to start (within a thousandth) whose text is wanted, both as
    given and once the parameter has been set to it and is read back; none when there is none.
    Looks at doubling distances either side, from one step of a float upwards. */
std::optional<float> valueShowing (const TorvelParameterFloat& parameter, float start, const juce::String& wanted)
{
    const auto shows = [&] (float normalised) {
        return parameter.getText (normalised, 0) == wanted && parameter.getText (parameter.toNormalised (parameter.toPlain (normalised)), 0) == wanted;
    };

    if (shows (start))
        return start;

    // Steps finer than this change no plain value of a range that starts above 0.
    constexpr float finestStep = 1.0f / static_cast<float> (1 << 30);
    constexpr float widestStep = 1.0f / 1024.0f;
    for (float step = juce::jmax (finestStep, std::nextafter (start, 2.0f) - start); step <= widestStep; step *= 2.0f)
    {
        for (const float candidate : { start + step, start - step })
            if (candidate >= 0.0f && candidate <= 1.0f && shows (candidate))
                return candidate;
    }

    return std::nullopt;
}
} // namespace

float TorvelParameterFloat::getValueForText (const juce::String& text) const
{
    return typedValue (text).value_or (getValue());
}

std::optional<float> TorvelParameterFloat::typedValue (const juce::String& text) const
{
    const auto plain = textToValue (text);
    if (! plain || ! std::isfinite (*plain))
        return std::nullopt;

    // The texts round or truncate, and the way from the plain value read to a normalised one and
    // back can land a float's step beside the values that show the text read. So the value taken
    // is the nearest one that shows the text as written ("0.100Hz" and "0.10Hz" are both texts of
    // the range, on either side of 0.1 Hz), else the nearest one that shows what the value read
    // shows ("5 s" shows "5 sec").
    const float normalised = limitToUnit (toNormalised (*plain));
    if (const auto exact = valueShowing (*this, normalised, TypedNumber::trimmed (text)))
        return *exact;

    if (const auto same = valueShowing (*this, normalised, valueToText (range.snapToLegalValue (*plain), normalised, 0)))
        return *same;

    return normalised;
}
} // namespace torvel
