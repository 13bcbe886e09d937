#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <optional>

namespace torvel
{
/** A parameter that reads a typed text by the typed-number grammar (TypedNumber) with its own
    units and words, and tells a text that stands for none of its values. Every way a person or a
    host types a value goes through it: a host's value field (CLAP's params.text_to_value, VST2's
    effString2Parameter) refuses such a text and changes nothing, and so does a knob's edit bubble
    and label. getValueForText answers the typed value too, and for a text that stands for none
    the value the parameter has. */
class CheckedValueText
{
public:
    virtual ~CheckedValueText() = default;

    /** The normalised value a typed text stands for; none when it stands for none. Any thread;
        pure. */
    virtual std::optional<float> typedValue (const juce::String& text) const = 0;

    /** True when the text stands for a value of the parameter. */
    bool readsAsValue (const juce::String& text) const { return typedValue (text).has_value(); }
};

/** The normalised value a text typed for a parameter stands for: the parameter's own reading when
    it has one (CheckedValueText), otherwise getValueForText's finite answer. */
inline std::optional<float> typedValueOf (const juce::AudioProcessorParameter& parameter, const juce::String& text)
{
    if (const auto* checked = dynamic_cast<const CheckedValueText*> (&parameter))
        return checked->typedValue (text);

    const float value = parameter.getValueForText (text);
    return std::isfinite (value) ? std::optional<float> (value) : std::nullopt;
}
} // namespace torvel
