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
    /** typedValue, or the value the parameter has for a text that names no choice. */
    float getValueForText (const juce::String& text) const override;
    /** The choice a typed text names (typedIndex); none when it names none. */
    std::optional<float> typedValue (const juce::String& text) const override;
    /** The normalised value a stored state's text gives: the choice it names as storedIndex reads
        it, the first choice when it names none. */
    float valueForStoredText (const juce::String& text) const;
    bool isAutomatable() const override { return automatable; }
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    /** Normalised 0..1 to the nearest choice index (halves to the even index). */
    float toPlain (float normalised) const noexcept;
    /** Choice index (snapped first) to normalised 0..1. */
    float toNormalised (float index) const noexcept;

    /** The choice text at an index; empty outside the list. */
    juce::String indexToText (int index) const;
    /** Index of the first choice a typed text names: its text in any case, with white space
        around it ("4x" for "4X"), or a whole number alone (TypedNumber::readWhole) that the
        choice's text starts with ("4" for "4X"). None for any other text ("4.0", "3x"). */
    std::optional<int> typedIndex (const juce::String& text) const;
    /** Index of the first choice a stored text names, -1 when it names none: as typedIndex, but
        any number alone with ungrouped digits names the choice it is the number of ("4.0"). */
    int storedIndex (const juce::String& text) const;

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
