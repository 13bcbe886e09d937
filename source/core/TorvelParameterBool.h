#pragma once

#include "CheckedValueText.h"
#include "ParameterCallback.h"
#include "ParameterRamp.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace torvel
{
/** An on/off host parameter. Its value is kept unrounded as last set (a host may set 0.3), limited
    to 0..1; readers test it against 0.5. Keeps a 10 ms ramp of the value for the signal path. */
class TorvelParameterBool : public juce::RangedAudioParameter, public CheckedValueText
{
public:
    /** id: ID text (spaces are removed) and version hint; displayName: display name; texts: the value texts
        for off (entry 0) and on (entry 1). Calls neither the change callback nor setValue. */
    TorvelParameterBool (const juce::ParameterID& id,
                         const juce::String& displayName,
                         bool defaultOn,
                         ParameterChangeCallback changeCallback,
                         const juce::StringArray& texts);
    ~TorvelParameterBool() override = default;

    float getValue() const override { return value.load(); }
    /** Stores the value unrounded, limited to 0..1; a value that is not finite changes nothing, and
        the value it has calls no change callback. Any thread (audio thread included):
        allocation-free and lock-free. */
    void setValue (float newValue) override;
    float getDefaultValue() const override { return defaultValue; }
    int getNumSteps() const override { return 2; }
    bool isDiscrete() const override { return true; }
    bool isBoolean() const override { return true; }
    juce::String getText (float normalised, int maximumLength) const override;
    /** typedValue, or the value the switch has for a text that stands for none. */
    float getValueForText (const juce::String& text) const override;
    /** 1 or 0 for a text textToBool reads; none for any other. */
    std::optional<float> typedValue (const juce::String& text) const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    /** The text of on (entry 1) or off (entry 0); empty when the list is shorter. */
    juce::String boolToText (bool isOn) const;
    /** Reads the on/off words ("on", "yes", "true", "enable", "enabled", the on text, and the same
        for off) in any case, with white space around them, and a whole number alone
        (TypedNumber::readWhole): on when it is not 0. None for any other text ("-1", "0.7", "2X"). */
    std::optional<bool> textToBool (const juce::String& text) const;

    const juce::NormalisableRange<float> range { 0.0f, 1.0f, 1.0f };
    /** Current value as set; the DSP mapping reads it directly. */
    std::atomic<float> value { 0.0f };
    /** 1 for default on, 0 for default off; the owner may replace it while constructing. */
    float defaultValue = 0.0f;
    /** Ramp of the value, advanced once per sample by the signal path. */
    ParameterRamp valueRamp;

private:
    ParameterChangeCallback changeCallback;
    const juce::StringArray valueTexts;
    juce::StringArray onWords;
    juce::StringArray offWords;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvelParameterBool)
};
} // namespace torvel
