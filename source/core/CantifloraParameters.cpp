/*
 * Builds the organ's parameters in a fixed order, hands them to the audio processor and keeps
 * plain pointers for reading them later. create() does this once: its lambdas each make one sort
 * of parameter and pass it through add(), which gives ownership to the processor and lists the
 * value ramp of whatever is not a Choice. resetRamps() walks that list, so it has an effect only
 * after create(). hasLock() recognises parameters by the stored pointers.
 */
#include "CantifloraParameters.h"

#include "CantifloraValueTexts.h"
#include "ParameterFactory.h"

namespace
{
// Range kinds of the organ's float parameters (see torvel::makeParameterRange).
constexpr int percentKind = 0;
constexpr int frequencyKind = 4;
constexpr int signedOffKind = 11;

// Positions in the 0 .. 1 range of the envelope parameters, not times; envelopeTimeToText makes
// the displayed time from them.
constexpr float attackDefault = 0.0006f;
constexpr float releaseDefault = 0.0008f;

const juce::StringArray& switchTexts()
{
    static const juce::StringArray texts { "off", "on" };
    return texts;
}

// Linear from 0 to 1, so a parameter's plain value equals its normalised value.
juce::NormalisableRange<float> unitRange()
{
    return { 0.0f, 1.0f };
}

// Adapts a function of the normalised value alone to the three-argument ValueToText; the plain
// value and the integer argument are ignored.
template <typename Function>
torvel::ValueToText normalisedText (Function function)
{
    return [function] (float, float normalised, int) { return function (normalised); };
}
} // namespace

template <typename Parameter>
Parameter* CantifloraParameters::add (juce::AudioProcessor& owner, std::unique_ptr<Parameter> parameter)
{
    auto* raw = parameter.get();
    // Decided at compile time, so Choice needs no valueRamp member. The listed address points into
    // the parameter itself and is valid only while the processor keeps that parameter alive.
    if constexpr (! std::is_same_v<Parameter, Choice>)
        ramps.push_back (&raw->valueRamp);

    // The processor owns the parameter from here on, and its place in the processor's list follows
    // the order of these calls. Moving a line in create() therefore changes parameter indices.
    owner.addParameter (parameter.release());
    return raw;
}

void CantifloraParameters::create (juce::AudioProcessor& owner, const torvel::ParameterChangeCallback& changed)
{
    // A second call would list the ramps twice and add every parameter to the processor again.
    jassert (ramps.empty());
    ramps.reserve (count);

    const auto on = [&] (const char* name, int hint, bool defaultOn) {
        return add (owner, torvel::makeSwitchParameter ({ name, hint }, defaultOn, changed, switchTexts()));
    };
    const auto byKind = [&] (const char* name, int hint, int kind, float lower, float upper) {
        return add (owner, torvel::makeRangeKindParameter ({ name, hint }, changed, kind, lower, upper));
    };
    // Unlike byKind, this states the default explicitly, as a normalised value rather than one
    // between lower and upper.
    const auto byKindFrom = [&] (const char* name, int hint, int kind, float normalisedDefault, float lower, float upper) {
        return add (owner, torvel::makeRangeKindParameter ({ name, hint }, changed, kind, false, normalisedDefault, lower, upper));
    };
    const auto envelope = [&] (const char* name, float defaultValue) {
        return add (owner,
                    std::make_unique<Float> (juce::ParameterID { name, 1 },
                                             defaultValue,
                                             unitRange(),
                                             normalisedText (envelopeTimeToText),
                                             envelopeTimeFromText,
                                             changed,
                                             false));
    };
    const auto withTexts = [&] (const juce::String& name, int hint, torvel::ValueToText toText, torvel::TextToValue fromText) {
        return add (owner, torvel::makeTextParameter ({ name, hint }, unitRange(), std::move (toText), std::move (fromText), changed));
    };

    voxI = on ("VOX I", 1, true);
    voxII = on ("VOX II", 1, false);
    voxIII = on ("VOX III", 1, false);
    voxIV = on ("VOX IV", 1, false);
    voxV = on ("VOX V", 1, false);
    octave8 = on ("Octave 8", 1, true);
    octave4 = on ("Octave 4", 1, false);
    octave2 = on ("Octave 2", 1, false);
    vibrato = on ("Vibrato", 1, false);
    vibratoAmount = byKind ("Vibrato Amount", 1, percentKind, 0.0f, 1.0f);
    vibratoRate = byKind ("Vibrato Rate", 1, frequencyKind, 1.0f, 12.0f);
    reverb = on ("Reverb", 1, false);
    reverbAmount = byKind ("Reverb Amount", 1, percentKind, 0.0f, 1.0f);
    overdrive = on ("Overdrive", 1, false);
    overdriveAmount = byKind ("Overdrive Amount", 1, percentKind, 0.0f, 1.0f);
    speakers = on ("Speakers", 1, false);
    volume = byKind ("Volume", 1, percentKind, 0.0f, 1.0f);
    bias = byKind ("Bias", 1, percentKind, 0.0f, 1.0f);
    leakage = byKind ("Leakage", 1, percentKind, 0.0f, 1.0f);
    keyClick = byKindFrom ("Key Click", 1, percentKind, 0.0f, 0.0f, 1.0f);
    attack = envelope ("Attack", attackDefault);
    release = envelope ("Release", releaseDefault);
    bypass = on ("Bypass", 1, true);

    static const char* const noteNames[numKeyTunings] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // The index is the semitone above C: note 1 becomes "Key Tuning C#" and is stored in
    // keyTuning[1].
    for (int note = 0; note < numKeyTunings; ++note)
        keyTuning[static_cast<size_t> (note)] = withTexts ("Key Tuning " + juce::String (noteNames[note]), 2, normalisedText (keyTuningToText), keyTuningFromText);

    masterTune = withTexts ("Master Tune", 1, normalisedText (masterTuneToText), masterTuneFromText);
    driftRate = byKindFrom ("Oscillators Drift Rate", 2, frequencyKind, 0.0f, 0.001f, 1.0f);
    driftAmount = byKindFrom ("Oscillators Drift Amount", 2, percentKind, 0.0f, 0.0f, 1.0f);
    // The only parameter here without a ramp, as add() leaves a Choice out of the list.
    oversampling = add (owner, std::make_unique<Choice> (juce::ParameterID { "Oversampling", 2 }, 0.0f, changed, juce::StringArray { "OFF", "2X", "4X", "8X", "16X" }, true));

    // The echo rate's texts follow "Echo Sync", which is created after it: until then (and
    // whenever it is off) the rate shows as a time.
    echoRate = withTexts (
        "Echo Rate",
        2,
        [this] (float, float normalised, int) { return echoRateToText (echoSync, normalised); },
        [this] (const juce::String& text) { return echoRateFromText (echoSync, text); });
    echoFeedback = byKind ("Echo Feedback", 2, percentKind, 0.0f, 1.0f);
    echoMix = byKind ("Echo Mix", 2, percentKind, 0.0f, 1.0f);
    echoSync = on ("Echo Sync", 2, true);
    echoEnable = on ("Echo Enable", 2, false);
    phaserRate = byKind ("Phaser Rate", 2, frequencyKind, 0.01f, 20.0f);
    phaserFeedback = byKind ("Phaser Feedback", 2, signedOffKind, 0.0f, 1.0f);
    phaserMix = byKind ("Phaser Mix", 2, percentKind, 0.0f, 1.0f);
    phaserEnable = on ("Phaser Enable", 2, false);
    flangerRate = byKind ("Flanger Rate", 2, frequencyKind, 0.01f, 20.0f);
    flangerRegen = byKind ("Flanger Regen", 2, signedOffKind, 0.0f, 1.0f);
    flangerMix = byKind ("Flanger Mix", 2, percentKind, 0.0f, 1.0f);
    flangerEnable = on ("Flanger Enable", 2, false);

    // Holds only if the processor had no parameters of its own before create(); adding one above
    // means raising count as well.
    jassert (owner.getParameters().size() == count);
}

// Compares addresses, not names or IDs. Everything outside the two groups below counts as having a
// lock, so a new parameter gets one unless it is entered here.
bool CantifloraParameters::hasLock (const juce::AudioProcessorParameter& parameter) const noexcept
{
    for (const auto* tuning : keyTuning)
        if (&parameter == tuning)
            return false;

    const juce::AudioProcessorParameter* const withoutLock[] = { masterTune, driftRate, driftAmount, oversampling, bypass };
    for (const auto* other : withoutLock)
        if (&parameter == other)
            return false;
    return true;
}

void CantifloraParameters::resetRamps (double sampleRate, double seconds) noexcept
{
    for (auto* ramp : ramps)
        ramp->reset (sampleRate, seconds);
}
