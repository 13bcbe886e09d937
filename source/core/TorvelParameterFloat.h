#pragma once

#include "CheckedValueText.h"
#include "FloatParameterValue.h"
#include "ParameterCallback.h"
#include "ParameterRamp.h"
#include "ValueTexts.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace torvel
{
/** A continuous host parameter over a normalisable range. Holds its plain value (always snapped
    to the range) in an atomic, reports every change to its change callback on the setter's
    thread (a value set to the one it has is no change), and keeps a 10 ms ramp of the plain value
    that the signal path reads per sample.

    It also holds the normalised value it was set to, and reports that one back: the conversion to
    a plain float and back is not exact (a logarithmic or bipolar range maps several normalised
    floats onto one plain float, and back onto a neighbour), so a host that reads a value and sets
    it again, or saves a state and loads it, would otherwise see it move. On a range with an
    interval the value reads back snapped.

    The ID is the display name with its spaces removed; the display name keeps them. */
class TorvelParameterFloat : public juce::RangedAudioParameter, public CheckedValueText
{
public:
    /** id: display name (with spaces) and version hint. normalisedDefault: 0..1. An empty
        valueToText or textToValue is replaced by the class default (decimal number; a typed number
        alone, numberFromText). */
    TorvelParameterFloat (const juce::ParameterID& id,
                          float normalisedDefault,
                          juce::NormalisableRange<float> range,
                          ValueToText valueToText,
                          TextToValue textToValue,
                          ParameterChangeCallback changeCallback,
                          bool meta);
    ~TorvelParameterFloat() override = default;

    float getValue() const override;
    /** Any thread (audio thread included): allocation-free and lock-free. A value that is not
        finite changes nothing, and the value it has calls no change callback. */
    void setValue (float normalised) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override { return false; }
    bool isBoolean() const override { return false; }
    juce::String getText (float normalised, int maximumLength) const override;
    /** typedValue, or the value the parameter has for a text that stands for none. */
    float getValueForText (const juce::String& text) const override;
    /** The value textToValue reads, moved to the nearest value that shows the text as typed, or
        else what the value read shows ("5 s" shows "5 sec"); none when textToValue reads none. */
    std::optional<float> typedValue (const juce::String& text) const override;
    bool isMetaParameter() const override { return meta; }
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    /** Makes a normalised value the default: defaultValue becomes its plain value, and
        getDefaultValue answers that normalised value. Construction only (the init preset). */
    void setNormalisedDefault (float normalised) noexcept;

    /** Normalised 0..1 (limited first) to a plain value snapped to the range. */
    float toPlain (float normalised) const noexcept;
    /** Plain value (snapped first) to normalised 0..1. */
    float toNormalised (float plain) const noexcept;

    /** Number of decimal places the default value text uses for a range interval. */
    static int defaultDecimalPlaces (float interval) noexcept;

    const juce::NormalisableRange<float> range;
    /** Current plain value, held together with the normalised value it was set to; the DSP mapping
        reads the plain value directly (value.load()). */
    FloatParameterValue value;
    /** Plain default; the owner may replace it while constructing (init preset). */
    float defaultValue = 0.0f;
    /** Ramp of the plain value, advanced once per sample by the signal path. */
    ParameterRamp valueRamp;

private:
    /** The normalised value to hold for a (limited) normalised value and its plain value: itself,
        or on a range with an interval the snapped plain value's. */
    float normalisedToHold (float limited, float plain) const noexcept;
    /** A held normalised value when it still gives the plain value, else the plain value's own
        (the plain value was written on its own, without one). */
    float reportedNormalised (float held, float plain) const noexcept;
    /** The normalised default that gave defaultValue; see reportedNormalised. */
    float heldDefault = 0.0f;

    ValueToText valueToText;
    TextToValue textToValue;
    ParameterChangeCallback changeCallback;
    const bool meta;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvelParameterFloat)
};
} // namespace torvel
