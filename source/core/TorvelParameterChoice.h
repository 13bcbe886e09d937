#pragma once

#include "CheckedValueText.h"
#include "ParameterCallback.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace torvel
{
/** A host parameter that picks one entry of a list of texts (at least two). Holds the choice index
    as a whole number in an atomic float; normalised value = index / (number of choices - 1). */
class TorvelParameterChoice : public juce::RangedAudioParameter, public CheckedValueText
{
public:
    /** id: display name (with spaces) and version hint; normalisedDefault picks the nearest choice.
        Calls neither the change callback nor setValue. */
    TorvelParameterChoice (const juce::ParameterID& id,
                           float normalisedDefault,
                           ParameterChangeCallback changeCallback,
                           const juce::StringArray& choices,
                           bool automatable);
    ~TorvelParameterChoice() override = default;

    float getValue() const override;
    /** Any thread (audio thread included): allocation-free and lock-free. A value that is not
        finite changes nothing, and the choice it has calls no change callback. */
    void setValue (float normalised) override;
    float getDefaultValue() const override;
    int getNumSteps() const override { return choices.size(); }
    bool isDiscrete() const override { return true; }
    bool isBoolean() const override { return false; }
    juce::String getText (float normalised, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    /** A text that names a choice (see textToIndex). */
    bool readsAsValue (const juce::String& text) const override;
    bool isAutomatable() const override { return automatable; }
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    /** Normalised 0..1 to the nearest choice index (halves to the even index). */
    float toPlain (float normalised) const noexcept;
    /** Choice index (snapped first) to normalised 0..1. */
    float toNormalised (float index) const noexcept;

    /** The choice text at an index; empty outside the list. */
    juce::String indexToText (int index) const;
    /** Index of the first choice the text names, -1 when it names none. A text names a choice when,
        without the white space around it, it equals the choice's text in any case ("4x" for "4X"),
        or when it is a number alone and the choice's text starts with that number ("4" for "4X"). */
    int textToIndex (const juce::String& text) const;

    const juce::StringArray choices;
    const juce::NormalisableRange<float> range;
    /** Current choice index; the DSP mapping reads it directly. */
    std::atomic<float> value { 0.0f };
    /** Default choice index; the owner may replace it while constructing (init preset). */
    float defaultValue = 0.0f;

private:
    ParameterChangeCallback changeCallback;
    const bool automatable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvelParameterChoice)
};
} // namespace torvel
